; uninstall.exe, which the setup puts beside dsrscope.exe: removes what the
; setup put there (the listed files, the list, the Start-menu shortcut, the
; entry under Apps & features, the install folder's entry on the user's Path)
; and keeps the user's own files. /S uninstalls
; silently. tools/windows-package.sh builds it before the setup, which
; carries it:
;
;   makensis -INPUTCHARSET UTF8 -DSETUP_NSH=setup.nsh -DOUTFILE=uninstall.exe uninstall.nsi
;
; It runs where it lies, to its end, so the exit code that its caller gets
; says what happened: 0 removed, 1 not confirmed, 2 a file could not be
; removed (a running dsrscope.exe; nothing else is changed then). An NSIS
; uninstaller would hand its work to a copy of itself in the Temp folder and
; return 0 at once, and that copy's folder would stay. As a running program
; cannot delete its own file, a batch file that outlives this one deletes
; uninstall.exe and then the folder, if it is empty (LeaveWhenEnded).

Target amd64-unicode
!include "${SETUP_NSH}"
!include MUI2.nsh
!include "installed-files.nsh"
!include "user-path.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\dsrscope"
!define SHORTCUT "$SMPROGRAMS\dsrscope.lnk"

Name "dsrscope ${VERSION}"
Caption "卸载 dsrscope ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma
BrandingText "dsrscope ${VERSION}"
ShowInstDetails nevershow
AutoCloseWindow true

!define MUI_ICON "../../app/win32/dsrscope.ico"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

!pragma warning disable 9100
VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "dsrscope"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "dsrscope ${VERSION} 卸载程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION4}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION4}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "OriginalFilename" "uninstall.exe"

!insertmacro RemoveListedFiles "卸载已取消：dsrscope 仍在运行，它的文件没有删除。"
!insertmacro RemoveFromUserPath "${UNINSTALL_KEY}"

Function .onInit
  StrCpy $INSTDIR $EXEDIR
  MessageBox MB_YESNO|MB_ICONQUESTION "要从这台电脑上删除 dsrscope ${VERSION} 吗？$\r$\n$\r$\n$INSTDIR" \
    /SD IDYES IDYES confirmed
  SetErrorLevel 1
  Quit
  confirmed:
FunctionEnd

; LeaveWhenEnded: a running program cannot delete its own file, so a batch
; file in Temp, run hidden by the command interpreter, deletes uninstall.exe
; as soon as this program has ended (trying for a bounded while), then the
; folder if it is empty, then itself. The folder comes as an argument, so no
; path passes through a code page.
Function LeaveWhenEnded
  GetTempFileName $0
  Delete $0
  StrCpy $0 "$0.bat"
  FileOpen $1 $0 w
  FileWrite $1 '@echo off$\r$\nset n=0$\r$\n:wait$\r$\nset /a n+=1$\r$\n'
  FileWrite $1 'if %n% gtr 100000 goto end$\r$\n'
  FileWrite $1 'del /f /q "%~1\uninstall.exe" >nul 2>nul$\r$\n'
  FileWrite $1 'if exist "%~1\uninstall.exe" goto wait$\r$\n'
  FileWrite $1 'rmdir "%~1" >nul 2>nul$\r$\n:end$\r$\ndel /f /q "%~f0" >nul 2>nul$\r$\n'
  FileClose $1
  ; Not from inside the folder, which would keep it.
  SetOutPath $TEMP
  ExecShell "" "$SYSDIR\cmd.exe" '/d /c ""$0" "$INSTDIR""' SW_HIDE
FunctionEnd

Section "remove"
  Call RemoveListedFiles
  Delete "$INSTDIR\${FILE_LIST}"
  Delete "${SHORTCUT}"
  Call RemoveFromUserPath
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; Once this program has ended, its own file and then the folder, if empty.
  Call LeaveWhenEnded
SectionEnd
