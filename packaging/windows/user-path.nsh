; The install folder on the user's own Path (HKCU\Environment), so that
; dsrscope-cli runs from any new console.
;
; AddToUserPath: appends ";$INSTDIR" to the user's Path, unless one of its
; entries is the folder already; every other byte of the value stays as it
; was. Whether it added the entry, and whether the value was there at all,
; go into the uninstall key (PathEntry, PathCreated), so that the uninstaller
; takes out that entry and nothing else.
; RemoveFromUserPath: takes out the entry that the setup added, with the ";"
; before it (or the value it created), and leaves every other entry as it
; is.
; Both broadcast WM_SETTINGCHANGE ("Environment") after a change, so that
; Explorer hands the new Path to the consoles it starts. A Path that NSIS
; cannot hold whole (NSIS_MAX_STRLEN) is never written: the setup says so and
; goes on without it.

!include LogicLib.nsh
!include WinMessages.nsh

!define USER_ENVIRONMENT "Environment"

!macro SettingChanged
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
!macroend

!macro AddToUserPath UNINSTALL_KEY
  ; Whether $R0 (a Path) has an entry that is $R1, letters of either case:
  ; "1" or "" in $R2.
  Function PathHasEntry
    Push $R3
    Push $R4
    Push $R5
    StrCpy $R2 ""
    StrCpy $R3 0  ; where the entry being read starts
    StrCpy $R4 0  ; the position read
    ${Do}
      StrCpy $R5 $R0 1 $R4
      ${If} $R5 == ";"
      ${OrIf} $R5 == ""
        IntOp $R5 $R4 - $R3
        StrCpy $R5 $R0 $R5 $R3
        ${If} $R5 == $R1
          StrCpy $R2 1
          ${ExitDo}
        ${EndIf}
        StrCpy $R5 $R0 1 $R4
        ${If} $R5 == ""
          ${ExitDo}
        ${EndIf}
        IntOp $R3 $R4 + 1
      ${EndIf}
      IntOp $R4 $R4 + 1
    ${Loop}
    Pop $R5
    Pop $R4
    Pop $R3
  FunctionEnd

  Function AddToUserPath
    Push $R0
    Push $R1
    Push $R2
    Push $R3
    ClearErrors
    ReadRegStr $R0 HKCU "${USER_ENVIRONMENT}" "Path"
    StrCpy $R3 0  ; whether the value is to be made
    ${If} ${Errors}
      StrCpy $R0 ""
      StrCpy $R3 1
    ${EndIf}
    StrLen $R2 $R0
    StrLen $R1 $INSTDIR
    IntOp $R2 $R2 + $R1
    ${If} $R2 >= ${NSIS_MAX_STRLEN}
      DetailPrint "你的 Path 太长，没有改动；要在命令行里使用 dsrscope-cli，请自行把 $INSTDIR 加入 Path。"
    ${Else}
      StrCpy $R1 $INSTDIR
      Call PathHasEntry
      ${If} $R2 == 1
        DetailPrint "Path 里已有 $INSTDIR"
      ${Else}
        ${If} $R0 == ""
          StrCpy $R0 $INSTDIR
        ${Else}
          StrCpy $R0 "$R0;$INSTDIR"
        ${EndIf}
        WriteRegExpandStr HKCU "${USER_ENVIRONMENT}" "Path" $R0
        WriteRegStr HKCU "${UNINSTALL_KEY}" "PathEntry" $INSTDIR
        WriteRegDWORD HKCU "${UNINSTALL_KEY}" "PathCreated" $R3
        !insertmacro SettingChanged
      ${EndIf}
    ${EndIf}
    Pop $R3
    Pop $R2
    Pop $R1
    Pop $R0
  FunctionEnd
!macroend

!macro RemoveFromUserPath UNINSTALL_KEY
  Function RemoveFromUserPath
    Push $R0
    Push $R1
    Push $R2
    Push $R3
    Push $R4
    ClearErrors
    ReadRegStr $R1 HKCU "${UNINSTALL_KEY}" "PathEntry"
    ReadRegStr $R0 HKCU "${USER_ENVIRONMENT}" "Path"
    StrLen $R2 $R0
    ${IfNot} ${Errors}
    ${AndIf} $R1 != ""
    ${AndIf} $R2 < ${NSIS_MAX_STRLEN}
      ReadRegDWORD $R4 HKCU "${UNINSTALL_KEY}" "PathCreated"
      ${If} $R0 == $R1
        ${If} $R4 == 1
          DeleteRegValue HKCU "${USER_ENVIRONMENT}" "Path"
        ${Else}
          WriteRegExpandStr HKCU "${USER_ENVIRONMENT}" "Path" ""
        ${EndIf}
        !insertmacro SettingChanged
      ${Else}
        ; ";entry" at the end, as the setup added it, or before a later ";".
        StrLen $R3 $R1
        IntOp $R3 $R3 + 1
        StrCpy $R2 0
        ${Do}
          StrCpy $R4 $R0 $R3 $R2
          ${If} $R4 == ""
            ${ExitDo}
          ${EndIf}
          ${If} $R4 == ";$R1"
            IntOp $R4 $R2 + $R3
            StrCpy $R4 $R0 1 $R4
            ${If} $R4 == ";"
            ${OrIf} $R4 == ""
              IntOp $R4 $R2 + $R3
              StrCpy $R4 $R0 "" $R4
              StrCpy $R0 $R0 $R2
              WriteRegExpandStr HKCU "${USER_ENVIRONMENT}" "Path" "$R0$R4"
              !insertmacro SettingChanged
              ${ExitDo}
            ${EndIf}
          ${EndIf}
          IntOp $R2 $R2 + 1
        ${Loop}
      ${EndIf}
    ${EndIf}
    Pop $R4
    Pop $R3
    Pop $R2
    Pop $R1
    Pop $R0
  FunctionEnd
!macroend
