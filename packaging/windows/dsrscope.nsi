; The Windows setup of dsrscope.exe and dsrscope-cli.exe: installs for the
; current user, without administrator rights, into
; %LOCALAPPDATA%\Programs\dsrscope; puts that folder on the user's Path
; (user-path.nsh); makes a Start-menu shortcut and an entry under Apps &
; features; pages in Simplified Chinese; /S installs and uninstalls silently.
; tools/windows-package.sh builds it:
;
;   makensis -INPUTCHARSET UTF8 -DPROGRAM=dsrscope.exe -DCLI=dsrscope-cli.exe
;            -DUNINSTALLER=uninstall.exe -DSETUP_NSH=setup.nsh
;            -DOUTFILE=dsrscope-VERSION-setup.exe dsrscope.nsi
;
; SETUP_NSH is the build's packaging/windows/setup.nsh (version, publisher);
; UNINSTALLER is uninstall.nsi built.
;
; Nothing stale is left behind: the folder holds a list of the program's files
; that the setup put there (installed-files.nsh). Installing again first
; deletes the files of the list that is there, so a file that an older
; version shipped and this one does not is gone; a running dsrscope.exe stops
; the setup, with retry and cancel. Uninstalling (uninstall.nsi) deletes the
; listed files, the list and the uninstaller, and removes the folder only when
; nothing else is left in it. Files that the user put into the folder are
; never touched.

; A 64-bit setup, like the program: it starts only where the program runs.
Target amd64-unicode
!include "${SETUP_NSH}"
!include MUI2.nsh
!include "installed-files.nsh"
!include "user-path.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\dsrscope"
!define SHORTCUT "$SMPROGRAMS\dsrscope.lnk"

Name "dsrscope ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\dsrscope"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma
BrandingText "dsrscope ${VERSION}"

!define MUI_ICON "../../app/win32/dsrscope.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\dsrscope.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "SimpChinese"

; The setup's own version resource, with the program's version and publisher;
; like the program's, it has no LegalCopyright.
!pragma warning disable 9100
VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "dsrscope"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "dsrscope ${VERSION} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION4}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION4}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "OriginalFilename" "dsrscope-${VERSION}-setup.exe"

!insertmacro RemoveListedFiles "安装已取消：dsrscope 仍在运行。请关闭它，然后重新运行安装程序。"
!insertmacro AddToUserPath "${UNINSTALL_KEY}"

Section "dsrscope" SectionProgram
  SetOutPath "$INSTDIR"
  ; What an earlier install put here, then the list of what this one puts.
  Call RemoveListedFiles
  FileOpen $0 "$INSTDIR\${FILE_LIST}" w
  FileWrite $0 "dsrscope.exe$\r$\n"
  FileWrite $0 "dsrscope-cli.exe$\r$\n"
  FileClose $0
  File "${PROGRAM}"
  File "${CLI}"
  File "/oname=uninstall.exe" "${UNINSTALLER}"

  CreateShortcut "${SHORTCUT}" "$INSTDIR\dsrscope.exe" "" "$INSTDIR\dsrscope.exe" 0 \
    SW_SHOWNORMAL "" "淘宝卖家店铺动态评分查询"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "dsrscope"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\dsrscope.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  SectionGetSize ${SectionProgram} $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  Call AddToUserPath
SectionEnd
