// The main window: controls from the control table, plain-text labels, red
// needed-count labels, a fixed frame without minimise and maximise boxes.
#include "app/qt/main_window.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <limits>

#include "app/window/buttons.h"
#include "text/gbk.h"
#include "ui/label_fit.h"

namespace dsr::qt {
namespace {

// CustomizeWindowHint drops the default decorations, so the frame shows only the title, the system
// menu and the close button named here.
constexpr Qt::WindowFlags kFrameFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Labels draw their text in the WindowText role, so the colour takes effect only once the changed
// copy of the palette is set back on the widget.
void SetTextColour(QWidget* w, const QColor& colour) {
  QPalette palette = w->palette();
  palette.setColor(QPalette::WindowText, colour);
  w->setPalette(palette);
}

// Edit boxes and buttons get their start text here; a label is left empty until FitCaption fills
// it from captions_.
QWidget* CreateControl(const ControlInfo& info, QWidget* parent) {
  const QString text = ShownText(info.startText);
  switch (info.kind) {
    case ControlKind::Label: {
      auto* label = new QLabel(parent);
      // Captions come from web pages: never read them as markup.
      label->setTextFormat(Qt::PlainText);
      label->setTextInteractionFlags(Qt::NoTextInteraction);
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      label->setWordWrap(false);
      SetTextColour(label, info.red ? QColor(255, 0, 0) : QColor(0, 0, 0));
      return label;
    }
    case ControlKind::EditBox: {
      auto* box = new QLineEdit(text, parent);
      // Lifts QLineEdit's default length limit so that a long pasted account is not cut.
      box->setMaxLength(std::numeric_limits<int>::max());
      box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      return box;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(text, parent);
      // Neither flag is set, so the Enter key never presses a button on its own.
      button->setAutoDefault(false);
      button->setDefault(false);
      return button;
    }
  }
  return nullptr;
}

}  // namespace

QString ShownText(std::string_view gbk) { return QString::fromStdU16String(GbkToUtf16(gbk)); }

Text TypedText(const QString& shown) { return Utf16ToGbk(shown.toStdU16String()); }

MainWindow::MainWindow() : QWidget(nullptr, kFrameFlags) {
  setWindowTitle(ShownText(WindowCaption()));
  // This fixed size first applies to the client area; FitFrame later takes the frame off it.
  setFixedSize(kWindowWidth, kWindowHeight);
  QFont text = font();
  text.setPixelSize(kFontPixels);
  setFont(text);
  for (const ControlInfo& info : kControlTable) {
    QWidget* w = CreateControl(info, this);
    w->setGeometry(info.left, info.top, info.width, info.height);
    w->setFocusPolicy(info.focus ? Qt::StrongFocus : Qt::NoFocus);
    // Hidden until ShowControls, also when the window is shown before.
    w->hide();
    // Both arrays are indexed by the control's enum value, so every Control in the table must be
    // below kControlCount.
    widgets_[static_cast<int>(info.control)] = w;
    captions_[static_cast<int>(info.control)] = Text(info.startText);
    // The window font has just been set, and FitCaption measures with it.
    if (info.kind == ControlKind::Label) FitCaption(info.control);
  }
  for (const ButtonAction& action : kButtonActions) {
    // The entry is captured by reference into kButtonActions, so each click reads the table's own
    // busy flag and handler.
    connect(Button(action.button), &QPushButton::clicked, this, [this, &action] {
      if (action.busy) {
        RunBusy(action.handler);
      } else {
        action.handler();
      }
    });
  }
}

// The cast is taken only when the table says the kind matches; otherwise the result is null rather
// than a miscast widget.
QLabel* MainWindow::Label(Control c) const {
  return InfoOf(c).kind == ControlKind::Label ? static_cast<QLabel*>(Widget(c)) : nullptr;
}

QLineEdit* MainWindow::EditBox(Control c) const {
  return InfoOf(c).kind == ControlKind::EditBox ? static_cast<QLineEdit*>(Widget(c)) : nullptr;
}

QPushButton* MainWindow::Button(Control c) const {
  return InfoOf(c).kind == ControlKind::Button ? static_cast<QPushButton*>(Widget(c)) : nullptr;
}

void MainWindow::SetCaption(Control label, std::string_view text) {
  QLabel* l = Label(label);
  // Controls that are not labels are ignored, and their captions_ entry stays unchanged.
  if (l == nullptr) return;
  captions_[static_cast<int>(label)] = Text(text);
  FitCaption(label);
}

void MainWindow::FitCaption(Control label) {
  QLabel* l = Label(label);
  const std::u16string line = OneLine(ShownText(Caption(label)).toStdU16String());
  const QFont base = font();
  const auto measure = [&base](std::u16string_view text, int px) {
    QFont f = base;
    f.setPixelSize(px);
    return QFontMetrics(f).horizontalAdvance(
        QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  };
  // width() is the client width, so a label may grow only up to the window's right edge.
  const LabelFit fit = FitLabel(label, line, width(), base.pixelSize(), measure);
  QFont f = base;
  f.setPixelSize(fit.fontPx);
  l->setFont(f);
  const ControlInfo& info = InfoOf(label);
  // Only the width comes from the fit. A short text after a long one therefore returns to its
  // table box.
  l->setGeometry(info.left, info.top, fit.width, info.height);
  l->setText(QString::fromStdU16String(ShownLabelText(line, fit)));
  // The tooltip is cleared when the text is not cut, so an old tooltip does not linger.
  l->setToolTip(fit.elided ? QString::fromStdU16String(line) : QString());
}

void MainWindow::RunBusy(void (*handler)()) {
  // busyDepth_ counts nested calls. The cursor is set on 0 to 1 and unset only on 1 to 0, and
  // WithNormalCursor reads the same count.
  if (busyDepth_++ == 0) setCursor(Qt::WaitCursor);
  handler();
  if (--busyDepth_ == 0) unsetCursor();
}

void MainWindow::ShowControls() {
  for (const ControlInfo& info : kControlTable) {
    if (ShownAtStart(info.control)) Widget(info.control)->show();
  }
}

void MainWindow::ShowCentred() {
  // For example, a 1920-wide screen gives x = (1920 - 671) / 2 = 624.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  move(screen.x() + (screen.width() - kWindowWidth) / 2,
       screen.y() + (screen.height() - kWindowHeight) / 2);
  show();
}

void MainWindow::FitFrame() {
  // Runs once, after show. A frame reported as zero in both directions leaves fitted_ false, so a
  // later show, move or resize tries again.
  if (fitted_ || !isVisible()) return;
  const QSize frame = frameGeometry().size() - geometry().size();
  if (frame.width() <= 0 && frame.height() <= 0) return;
  fitted_ = true;
  // A 2 x 30 frame gives a 669 x 197 client area, keeping the outer size at 671 x 227. The resize
  // this causes refits the labels.
  setFixedSize(kWindowWidth - frame.width(), kWindowHeight - frame.height());
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FitFrame();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FitFrame();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitFrame();
  // The client area's width bounds how far a label may grow.
  if (event->size().width() != event->oldSize().width()) {
    for (const ControlInfo& info : kControlTable) {
      if (info.kind == ControlKind::Label) FitCaption(info.control);
    }
  }
}

}  // namespace dsr::qt
