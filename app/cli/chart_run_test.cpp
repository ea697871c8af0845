// dsrscope-cli history --chart, drawn through the whole command from a small
// history: the SVG drawing's structure, the PNG image's size and its pixels
// at the readings' places (each rating in its own colour, nothing across a
// failed reading), and the cases where no chart is written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/cli/run_in_process.h"
#include "chart/layout.h"
#include "history/store.h"
#include "text/gbk.h"

namespace dsr {
namespace {

namespace fs = std::filesystem;

// One kept reading: per rating its score and rater count, "" for a rating
// that was not read (the account's failure is then the first such line).
AccountResult Reading(const std::string& account, std::array<const char*, 3> scores,
                      std::array<const char*, 3> raters) {
  AccountResult r;
  r.account = account;
  for (std::size_t i = 0; i < 3; ++i) {
    r.ratings[i].reading.score = scores[i];
    r.ratings[i].reading.raterCount = raters[i];
    r.ratings[i].reading.percentage = "1.00%";
    r.ratings[i].target = "4.99";
    if (*scores[i] == '\0') {
      r.ratings[i].reason = "无数据";
      r.ratingFailures[i] = "无法读取评分，页面格式可能已改变";
      if (r.failure.empty()) r.failure = r.ratingFailures[i];
    }
  }
  return r;
}

class Chart : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_);
    HistoryFile file = OpenHistory(history_.string(), true);
    ASSERT_EQ(file.status, HistoryOpen::Ready) << file.message;
    const struct {
      const char* time;
      AccountResult result;
    } readings[] = {
        {"2026-01-01T08:00:00Z",
         Reading("chart_shop", {"4.9", "4.7", "4.8"}, {"1000", "600", "200"})},
        {"2026-01-02T08:00:00Z",
         Reading("chart_shop", {"4.88", "4.72", "4.81"}, {"1010", "610", "210"})},
        // The account could not be read.
        {"2026-01-03T08:00:00Z", Reading("chart_shop", {"", "", ""}, {"", "", ""})},
        // Another account's reading is not drawn (its score would widen the scale).
        {"2026-01-03T09:00:00Z", Reading("other_shop", {"4.1", "4.1", "4.1"}, {"5", "5", "5"})},
        {"2026-01-04T08:00:00Z",
         Reading("chart_shop", {"4.86", "4.74", "4.83"}, {"1020", "620", "220"})},
        // 卖家的服务态度 alone could not be read.
        {"2026-01-05T08:00:00Z", Reading("chart_shop", {"4.85", "", "4.84"}, {"1030", "", "230"})},
    };
    for (const auto& r : readings) {
      ASSERT_EQ(AppendReading(file.db.get(), r.time, r.result), "");
    }
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }

  CliOutcome Draw(const fs::path& out, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"history", "--history", history_.string(), "--chart",
                                     out.string()};
    args.insert(args.end(), more.begin(), more.end());
    if (more.empty()) args.push_back("chart_shop");
    return RunWith(args);
  }

  // The layout the command draws: that of the account's kept readings.
  ChartLayout Layout() {
    HistoryFile file = OpenHistory(history_.string(), false);
    std::vector<HistoryRow> rows;
    HistoryQuery query;
    query.accounts = {"chart_shop"};
    EXPECT_EQ(ReadHistory(file.db.get(), query, rows), "");
    EXPECT_EQ(rows.size(), 5u);
    return LayOutChart("chart_shop", rows);
  }

  // What the folder holds, so that nothing is left behind by a failure.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      // The history's own journal files come and go with its readers.
      const std::string name = e.path().filename().string();
      if (!name.starts_with("history.db")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  const fs::path dir_ = fs::path(testing::TempDir()) / ("cli_chart_" + std::to_string(getpid()));
  const fs::path history_ = dir_ / "history.db";
};

bool Near(QRgb pixel, std::uint32_t rgb, int tolerance) {
  const QColor a(pixel);
  const QColor b(QRgb(rgb | 0xFF000000u));
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether a pixel within one of `at` holds `rgb`.
bool ColourAround(const QImage& image, ChartPoint at, std::uint32_t rgb, int tolerance) {
  const int x = static_cast<int>(std::floor(at.x));
  const int y = static_cast<int>(std::floor(at.y));
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (Near(image.pixel(x + dx, y + dy), rgb, tolerance)) return true;
    }
  }
  return false;
}

ChartPoint Between(ChartPoint a, ChartPoint b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

TEST_F(Chart, ThePngShowsEachRatingInItsColourAtItsReadingsAndBreaksAtFailures) {
  const fs::path png = dir_ / "chart.PNG";
  const CliOutcome run = Draw(png);
  ASSERT_EQ(run.code, kCliAllRead) << run.err;
  EXPECT_EQ(run.out, "");
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(png.string()), "PNG"));
  EXPECT_EQ(image.width(), 1200);
  EXPECT_EQ(image.height(), 720);

  const ChartLayout layout = Layout();
  ASSERT_EQ(layout.width, image.width());
  ASSERT_EQ(layout.height, image.height());
  // Three colours far apart.
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = i + 1; j < 3; ++j) {
      EXPECT_FALSE(Near(layout.series[i].rgb, layout.series[j].rgb, 60)) << i << " " << j;
    }
  }
  for (const ChartSeries& s : layout.series) {
    for (const auto* points : {&s.scores, &s.raters}) {
      const auto& p = *points;
      ASSERT_EQ(p.size(), 5u);
      // Every reading that was read is a dot of the rating's colour.
      for (std::size_t k = 0; k < p.size(); ++k) {
        if (!p[k]) continue;
        EXPECT_TRUE(
            Near(image.pixel(static_cast<int>(p[k]->x), static_cast<int>(p[k]->y)), s.rgb, 24))
            << s.name << " reading " << k << " at " << p[k]->x << "," << p[k]->y;
      }
      // Two readings in a row are joined...
      EXPECT_TRUE(ColourAround(image, Between(*p[0], *p[1], 0.5), s.rgb, 40)) << s.name;
      // ... two around the failed one are not.
      for (const double t : {0.3, 0.5, 0.7}) {
        EXPECT_FALSE(ColourAround(image, Between(*p[1], *p[3], t), s.rgb, 60))
            << s.name << " " << t;
      }
    }
  }
  // 卖家的服务态度 was not read at the last reading: its line ends at the one
  // before, and nothing of its colour stands where the others have a point.
  const ChartSeries& service = layout.series[1];
  ASSERT_FALSE(service.scores[4]);
  const ChartPoint last{layout.series[0].scores[4]->x, service.scores[3]->y};
  EXPECT_FALSE(ColourAround(image, last, service.rgb, 60));
}

// The SVG drawing's elements: its title, its texts, and the colours of its
// lines and polylines (a line's colour is its stroke or that of the group
// around it).
struct SvgSummary {
  QString rootName;
  QString viewBox;
  QString title;
  QStringList texts;
  std::map<QString, int> polylinesByStroke;
  QString error;
};

SvgSummary ReadSvg(const QByteArray& bytes) {
  SvgSummary svg;
  QXmlStreamReader xml(bytes);
  std::vector<QString> strokes;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const QString name = xml.name().toString();
      const QString stroke = xml.attributes().value("stroke").toString();
      strokes.push_back(stroke.isEmpty() && !strokes.empty() ? strokes.back() : stroke);
      if (svg.rootName.isEmpty()) {
        svg.rootName = name;
        svg.viewBox = xml.attributes().value("viewBox").toString();
      } else if (name == QStringLiteral("title")) {
        svg.title = xml.readElementText();
        strokes.pop_back();
      } else if (name == QStringLiteral("text")) {
        svg.texts << xml.readElementText();
        strokes.pop_back();
      } else if (name == QStringLiteral("polyline") || name == QStringLiteral("line")) {
        ++svg.polylinesByStroke[strokes.back()];
      }
    } else if (xml.isEndElement()) {
      strokes.pop_back();
    }
  }
  if (xml.hasError()) svg.error = xml.errorString();
  return svg;
}

TEST_F(Chart, TheSvgHasTheTitleTheLegendAndALineOfEachColour) {
  const fs::path out = dir_ / "chart.svg";
  const CliOutcome run = Draw(out);
  ASSERT_EQ(run.code, kCliAllRead) << run.err;
  QFile file(QString::fromStdString(out.string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const SvgSummary svg = ReadSvg(bytes);
  ASSERT_EQ(svg.error, QString());
  EXPECT_EQ(svg.rootName, QStringLiteral("svg"));
  // Its text names faces that other systems have, and the generic one last.
  EXPECT_FALSE(bytes.contains("font-family=\"Noto Sans CJK SC\""));
  EXPECT_TRUE(bytes.contains("font-family=\"Noto Sans CJK SC, ")) << bytes.left(2000).toStdString();
  EXPECT_TRUE(bytes.contains("Microsoft YaHei, PingFang SC, sans-serif\""));
  EXPECT_EQ(svg.viewBox, QStringLiteral("0 0 1200 720"));

  const ChartLayout layout = Layout();
  EXPECT_EQ(svg.title.toStdString(), layout.title);
  EXPECT_NE(layout.title.find("chart_shop"), std::string::npos);
  EXPECT_NE(layout.title.find("2026-01-01 08:00"), std::string::npos);
  EXPECT_NE(layout.title.find("2026-01-05 08:00"), std::string::npos);
  const QString texts = svg.texts.join(QString());
  for (const std::string& name :
       {GbkToUtf8("宝贝与描述相符"), GbkToUtf8("卖家的服务态度"), GbkToUtf8("卖家发货的速度"),
        GbkToUtf8("评分"), GbkToUtf8("评价人数"), std::string("chart_shop")}) {
    EXPECT_TRUE(texts.contains(QString::fromStdString(name))) << name;
  }
  // Each rating: its stroke in the legend, and a line for each run of two or
  // more readings on each panel. The failed day splits every rating's
  // readings into days 1-2 and days 4-5: two lines a panel, five in all; but
  // 卖家的服务态度 was not read on day 5, so its last run is one dot: three.
  const int lines[] = {5, 3, 5};
  for (std::size_t i = 0; i < layout.series.size(); ++i) {
    const ChartSeries& s = layout.series[i];
    const QString stroke = QColor(QRgb(s.rgb)).name();
    const auto found = svg.polylinesByStroke.find(stroke);
    ASSERT_NE(found, svg.polylinesByStroke.end()) << s.name << " " << stroke.toStdString();
    EXPECT_EQ(found->second, lines[i]) << s.name;
  }
}

TEST_F(Chart, NeedsNoDisplayWhateverPlatformIsAskedFor) {
  // Another platform asked for, and no display to draw on.
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const CliOutcome run = Draw(dir_ / "chart.png");
  unsetenv("QT_QPA_PLATFORM");
  EXPECT_EQ(run.code, kCliAllRead) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(fs::exists(dir_ / "chart.png"));
}

TEST_F(Chart, WritesNothingWithoutReadingsOrWhereTheFileCannotBeWritten) {
  fs::create_directories(dir_ / "taken.png");
  const struct {
    fs::path out;
    std::vector<std::string> more;
    std::string message;  // a part of it
  } cases[] = {
      {dir_ / "a.svg",
       {"--since", "2026-02-01", "chart_shop"},
       "keeps no reading of chart_shop from 2026-02-01T00:00:00Z; no chart is written"},
      {dir_ / "a.png", {"--until", "2025-12-31", "chart_shop"}, "up to 2025-12-31T23:59:59Z"},
      {dir_ / "a.svg", {"nobody_here"}, "keeps no reading of nobody_here"},
      // The one reading of the day failed: nothing to draw.
      {dir_ / "a.svg",
       {"--since", "2026-01-03", "--until", "2026-01-03", "chart_shop"},
       "keeps no reading of chart_shop from 2026-01-03T00:00:00Z up to 2026-01-03T23:59:59Z "
       "that was read; no chart is written"},
      {dir_ / "missing" / "a.svg", {}, "cannot write the chart " + (dir_ / "missing").string()},
      {dir_ / "taken.png", {}, "cannot write the chart " + (dir_ / "taken.png").string()},
  };
  const std::vector<std::string> before = Files();
  for (const auto& c : cases) {
    const CliOutcome run = Draw(c.out, c.more);
    EXPECT_EQ(run.code, kCliSomeFailed) << c.out;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(Files(), before) << c.out;
  }
  // A folder that cannot be written (root writes everywhere).
  if (geteuid() != 0) {
    fs::create_directories(dir_ / "locked");
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const CliOutcome run = Draw(dir_ / "locked" / "a.png");
    EXPECT_EQ(run.code, kCliSomeFailed);
    EXPECT_NE(run.err.find("cannot write the chart"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(dir_ / "locked"));
  }
  // A chart replaces an older one whole.
  const fs::path out = dir_ / "chart.svg";
  { std::ofstream(out) << "old"; }
  ASSERT_EQ(Draw(out).code, kCliAllRead);
  EXPECT_GT(fs::file_size(out), 1000u);
}

// A full disk fails the chart with the system's word for it, and leaves no
// part of it. It needs a small file system of its own, in a mount namespace,
// nearly filled first.
TEST_F(Chart, AFullDiskSaysSoAndLeavesNothing) {
  if (std::system("unshare --mount --propagation private true 2>/dev/null") != 0) {
    GTEST_SKIP() << "no mount namespace here (unshare --mount needs root)";
  }
  const fs::path full = dir_ / "full";
  fs::create_directories(full);
  for (const char* name : {"a.png", "a.svg"}) {
    const fs::path err = dir_ / "err.txt";
    const std::string script =
        "unshare --mount --propagation private sh -c 'mount -t tmpfs -o size=8k tmpfs \"$0\" && "
        "{ head -c 4096 /dev/zero >\"$0/filler\" || true; } && "
        "\"$1\" history --history \"$2\" --chart \"$0/$3\" chart_shop 2>\"$4\"; "
        "code=$?; ls -A \"$0\" | grep -vx filler >>\"$4\"; exit $code' " +
        full.string() + " " + DSR_CLI_PROGRAM + " " + history_.string() + " " + name + " " +
        err.string();
    const int status = std::system(script.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << name;
    EXPECT_EQ(WEXITSTATUS(status), kCliSomeFailed) << name;
    std::ifstream in(err);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "dsrscope-cli: cannot write the chart " + (full / name).string() +
                        ": No space left on device\n")
        << name;
  }
}

// dsrscope-cli copied where its chart module is missing or is no module:
// it says it cannot draw charts, why, fails and writes nothing.
TEST_F(Chart, WithoutAWorkingChartModuleSaysSoAndWritesNothing) {
  const struct {
    const char* name;
    const char* module;   // the file at the module's place; nullptr for none
    std::string message;  // a part of it
  } cases[] = {
      {"missing", nullptr, "No such file or directory"},
      {"broken", "not a module", "dsrscope-chart.so"},
  };
  for (const auto& c : cases) {
    const fs::path root = dir_ / c.name;
    fs::create_directories(root / "bin");
    fs::create_directories(root / "charts");
    fs::copy_file(DSR_CLI_PROGRAM, root / "bin" / "dsrscope-cli");
    if (c.module != nullptr) {
      fs::create_directories(root / DSR_CHART_MODULE_DIR);
      std::ofstream(root / DSR_CHART_MODULE_DIR / "dsrscope-chart.so") << c.module;
    }
    const fs::path err = root / "err.txt";
    const std::string command = "'" + (root / "bin" / "dsrscope-cli").string() +
                                "' history --history '" + history_.string() + "' --chart '" +
                                (root / "charts" / "chart.png").string() + "' chart_shop 2>'" +
                                err.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), kCliSomeFailed) << c.name;
    std::stringstream text;
    text << std::ifstream(err).rdbuf();
    EXPECT_TRUE(text.str().starts_with("dsrscope-cli: cannot draw charts: "))
        << c.name << ": " << text.str();
    EXPECT_NE(text.str().find(c.message), std::string::npos) << c.name << ": " << text.str();
    EXPECT_TRUE(fs::is_empty(root / "charts")) << c.name;
  }
}

}  // namespace
}  // namespace dsr
