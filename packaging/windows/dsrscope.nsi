; The Windows setup of dsrscope.exe: installs for the current user, without
; administrator rights, into %LOCALAPPDATA%\Programs\dsrscope; makes a
; Start-menu shortcut and an entry under Apps & features; pages in Simplified
; Chinese; /S installs and uninstalls silently. tools/windows-package.sh builds
; it:
;
;   makensis -INPUTCHARSET UTF8 -DPROGRAM=dsrscope.exe -DSETUP_NSH=setup.nsh
;            -DOUTFILE=dsrscope-VERSION-setup.exe dsrscope.nsi
;
; SETUP_NSH is the build's packaging/windows/setup.nsh (version, publisher).
;
; Nothing stale is left behind: the folder holds a list of the program's files
; that the setup put there (installed-files.txt; the uninstaller and the list
; are not in it). Installing again first deletes the files of the list that is
; there, so a file that an older version shipped and this one does not is
; gone; uninstalling deletes the listed files, the list and the uninstaller,
; and removes the folder only when nothing else is left in it. Files that the
; user put into the folder are never touched.

; A 64-bit setup, like the program: it starts only where the program runs.
Target amd64-unicode
!include "${SETUP_NSH}"
!include MUI2.nsh
!include LogicLib.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\dsrscope"
!define FILE_LIST "installed-files.txt"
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
!define MUI_UNICON "../../app/win32/dsrscope.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\dsrscope.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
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

; RemoveListedFiles: deletes from $INSTDIR every file named in its list of
; installed files. A line that is not a plain file name (a path, a drive, a
; wildcard, . or ..) is passed over, so the list can name nothing outside the
; folder. A file that stays (a running dsrscope.exe) stops the setup with a
; message, the list kept for the next try.
!macro RemoveListedFiles UN
  Function ${UN}RemoveListedFiles
    Push $R0
    Push $R1
    Push $R2
    Push $R3
    ClearErrors
    FileOpen $R0 "$INSTDIR\${FILE_LIST}" r
    ${IfNot} ${Errors}
      ${Do}
        ClearErrors
        FileRead $R0 $R1
        ${If} ${Errors}
          ${ExitDo}
        ${EndIf}
        ; Without the line end.
        ${Do}
          StrCpy $R2 $R1 1 -1
          ${If} $R2 == "$\r"
          ${OrIf} $R2 == "$\n"
            StrCpy $R1 $R1 -1
          ${Else}
            ${ExitDo}
          ${EndIf}
        ${Loop}
        ${If} $R1 == ""
        ${OrIf} $R1 == "."
        ${OrIf} $R1 == ".."
          ${Continue}
        ${EndIf}
        StrCpy $R3 0
        ${Do}
          StrCpy $R2 $R1 1 $R3
          ${If} $R2 == ""
            ${ExitDo}
          ${EndIf}
          ${If} $R2 == "\"
          ${OrIf} $R2 == "/"
          ${OrIf} $R2 == ":"
          ${OrIf} $R2 == "*"
          ${OrIf} $R2 == "?"
            StrCpy $R3 -1
            ${ExitDo}
          ${EndIf}
          IntOp $R3 $R3 + 1
        ${Loop}
        ${If} $R3 == -1
          ${Continue}
        ${EndIf}
        Delete "$INSTDIR\$R1"
        ${If} ${FileExists} "$INSTDIR\$R1"
          FileClose $R0
          MessageBox MB_OK|MB_ICONSTOP "无法删除 $INSTDIR\$R1。$\r$\n请先关闭 dsrscope，然后重试。" /SD IDOK
          SetErrorLevel 2
          Quit
        ${EndIf}
      ${Loop}
      FileClose $R0
    ${EndIf}
    Pop $R3
    Pop $R2
    Pop $R1
    Pop $R0
  FunctionEnd
!macroend
!insertmacro RemoveListedFiles ""
!insertmacro RemoveListedFiles "un."

Section "dsrscope" SectionProgram
  SetOutPath "$INSTDIR"
  ; What an earlier install put here, then the list of what this one puts.
  Call RemoveListedFiles
  FileOpen $0 "$INSTDIR\${FILE_LIST}" w
  FileWrite $0 "dsrscope.exe$\r$\n"
  FileClose $0
  File "${PROGRAM}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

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
SectionEnd

Section "Uninstall"
  Call un.RemoveListedFiles
  ; The program itself also when its list is gone.
  Delete "$INSTDIR\dsrscope.exe"
  ${If} ${FileExists} "$INSTDIR\dsrscope.exe"
    MessageBox MB_OK|MB_ICONSTOP "无法删除 $INSTDIR\dsrscope.exe。$\r$\n请先关闭 dsrscope，然后重试。" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  Delete "$INSTDIR\${FILE_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
