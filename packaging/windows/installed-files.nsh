; The list of the program's files in the install folder, which the setup
; writes and both the setup and the uninstaller delete by
; (installed-files.txt; the uninstaller and the list are not in it).
;
; RemoveListedFiles: deletes from $INSTDIR every file named in the list. A
; line that is not a plain file name (a path, a drive, a wildcard, . or ..) is
; passed over, so the list can name nothing outside the folder. A file that
; stays (a running dsrscope.exe) asks the user to close dsrscope and retry; on
; cancel (and at once when silent) it says so, keeps the list for the next try
; and quits with exit code 2, before anything else is changed. ${CANCELLED} is
; the text shown then.

!include LogicLib.nsh

!define FILE_LIST "installed-files.txt"

!macro RemoveListedFiles CANCELLED
  Function RemoveListedFiles
    Push $R0
    Push $R1
    Push $R2
    Push $R3
    ClearErrors
    FileOpen $R0 "$INSTDIR\${FILE_LIST}" r
    ${If} ${Errors}
      StrCpy $R0 ""
    ${Else}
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
        Call DeleteOrAsk
      ${Loop}
      FileClose $R0
    ${EndIf}
    StrCpy $R0 ""
    ; The program itself also when its list is gone.
    StrCpy $R1 "dsrscope.exe"
    Call DeleteOrAsk
    Pop $R3
    Pop $R2
    Pop $R1
    Pop $R0
  FunctionEnd

  ; DeleteOrAsk: deletes $INSTDIR\$R1 (the list open in $R0, if not empty);
  ; while it stays, asks to retry, or quits as cancelled.
  Function DeleteOrAsk
    retry:
      Delete "$INSTDIR\$R1"
      IfFileExists "$INSTDIR\$R1" 0 done
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "无法删除 $INSTDIR\$R1，dsrscope 可能仍在运行。$\r$\n请先关闭 dsrscope，然后点“重试”。" \
        /SD IDCANCEL IDRETRY retry
      ${If} $R0 != ""
        FileClose $R0
      ${EndIf}
      MessageBox MB_OK|MB_ICONSTOP "${CANCELLED}" /SD IDOK
      SetErrorLevel 2
      Quit
    done:
  FunctionEnd
!macroend
