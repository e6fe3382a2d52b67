; The Windows installer: both programs, the README for Windows users and the
; licence in one folder under Program Files, Start-menu shortcuts to the
; window and the README, the folder on the PATH of all users (a component,
; on by default) so that tesvon-batch.exe runs from any Command Prompt, and
; an uninstaller that Windows lists under its installed programs.
; Made by packaging/windows/CMakeLists.txt with makensis, which passes
;   VERSION  the project's version, such as 0.1
;   VERSION4 the same as four numbers, such as 0.1.0.0
;   STAGING  the folder holding the files to install
;   ICON     the program's icon
;   OUTFILE  the installer to write
; /S installs (and, given to the uninstaller, removes) without a question.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"
!include "x64.nsh"

!define PRODUCT "Tesvon"
!define WINDOW_NAME "トルメア"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tesvon"
; The PATH of all users, as the installation is for all users.
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; A second installation goes where the first one went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "The Tesvon authors"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 the Tesvon authors, MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\tesvon.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README-Windows.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_LICENSE "${STAGING}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The installer speaks Japanese on a Japanese Windows, English elsewhere.
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "English"

LangString ProgramsSection ${LANG_JAPANESE} "プログラム (必須)"
LangString ProgramsSection ${LANG_ENGLISH} "The programs (required)"
LangString PathSection ${LANG_JAPANESE} "tesvon-batch.exe をどのフォルダーからでも使えるようにする (PATH に追加)"
LangString PathSection ${LANG_ENGLISH} "Run tesvon-batch.exe from any folder (add it to PATH)"
LangString PathTooLong ${LANG_JAPANESE} "PATH が長すぎるため変更しませんでした。"
LangString PathTooLong ${LANG_ENGLISH} "PATH was left unchanged: it is too long to be edited safely."

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; The PATH as a list of folders, in $R0, without one entry, $R1 (Windows
; compares them without case): the list left, every other entry and every
; ";" kept as they were, in $R2; in $R3 1 when the entry was there (only its
; first occurrence goes), else 0.
!macro PathWithout UN
Function ${UN}PathWithout
  StrCpy $R2 ""
  StrCpy $R3 0
  StrCpy $R4 ""  ; the entry read so far
  StrCpy $R5 0   ; where in the list
  StrCpy $R8 0   ; how many entries are in $R2
  StrLen $R6 $R0
  ${Do}
    StrCpy $R7 ""
    ${If} $R5 < $R6
      StrCpy $R7 $R0 1 $R5
    ${EndIf}
    ${If} $R5 >= $R6
    ${OrIf} $R7 == ";"
      ${If} $R3 == 0
      ${AndIf} $R4 == $R1
        StrCpy $R3 1
      ${Else}
        ${If} $R8 > 0
          StrCpy $R2 "$R2;"
        ${EndIf}
        StrCpy $R2 "$R2$R4"
        IntOp $R8 $R8 + 1
      ${EndIf}
      StrCpy $R4 ""
    ${Else}
      StrCpy $R4 "$R4$R7"
    ${EndIf}
    IntOp $R5 $R5 + 1
  ${LoopUntil} $R5 > $R6
FunctionEnd
!macroend
!insertmacro PathWithout ""
!insertmacro PathWithout "un."

; The PATH of all users in $R0; the error flag set when it cannot be read
; whole (NSIS holds ${NSIS_MAX_STRLEN} characters: a longer one would come back
; cut, and writing it back would lose folders) or has no room for one more
; entry of $R1's length.
!macro ReadPath UN
Function ${UN}ReadPath
  ClearErrors
  ReadRegStr $R0 HKLM "${ENVIRONMENT_KEY}" "Path"
  ${IfNot} ${Errors}
    StrLen $R6 $R0
    StrLen $R7 $R1
    IntOp $R6 $R6 + $R7
    IntOp $R6 $R6 + 2
    ${If} $R6 >= ${NSIS_MAX_STRLEN}
      SetErrors
    ${EndIf}
  ${EndIf}
FunctionEnd
!macroend
!insertmacro ReadPath ""
!insertmacro ReadPath "un."

Section "$(ProgramsSection)" ProgramsSection
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGING}\tesvon.exe"
  File "${STAGING}\tesvon-batch.exe"
  File "${STAGING}\README-Windows.txt"
  File "${STAGING}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${WINDOW_NAME}.lnk" "$INSTDIR\tesvon.exe" "" \
    "$INSTDIR\tesvon.exe" 0
  CreateShortcut "$SMPROGRAMS\${WINDOW_NAME} README.lnk" "$INSTDIR\README-Windows.txt"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} (${WINDOW_NAME})"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tesvon.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Tesvon authors"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; The size Windows shows, in KiB.
  SectionGetSize ${ProgramsSection} $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The folder goes at the end of the PATH of all users, once. The uninstall
; entry keeps it as PathEntry when this installation put it there (or an
; earlier one did), so that the uninstaller takes away that entry and no
; other: not one the user had made before.
Section "$(PathSection)" PathSection
  StrCpy $R1 "$INSTDIR"
  Call ReadPath
  ${If} ${Errors}
    DetailPrint "$(PathTooLong)"
    Return
  ${EndIf}
  Call PathWithout
  ${If} $R3 == 1
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "PathEntry"
    ${If} $0 != "$INSTDIR"
      Return
    ${EndIf}
  ${ElseIf} $R0 == ""
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$INSTDIR"
  ${Else}
    StrCpy $0 $R0 1 -1
    ${If} $0 == ";"
      WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$R0$INSTDIR"
    ${Else}
      WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$R0;$INSTDIR"
    ${EndIf}
  ${EndIf}
  WriteRegStr HKLM "${UNINSTALL_KEY}" "PathEntry" "$INSTDIR"
  ; Programs started from now on, a new Command Prompt among them, see it.
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
SectionEnd

; Removes exactly what the installer put down; the folder goes only when
; nothing of the user's is left in it.
Section "Uninstall"
  ClearErrors
  ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "PathEntry"
  ${IfNot} ${Errors}
  ${AndIf} $R1 != ""
    Call un.ReadPath
    ${IfNot} ${Errors}
      Call un.PathWithout
      ${If} $R3 == 1
        WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$R2"
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
      ${EndIf}
    ${EndIf}
  ${EndIf}

  Delete "$SMPROGRAMS\${WINDOW_NAME}.lnk"
  Delete "$SMPROGRAMS\${WINDOW_NAME} README.lnk"
  Delete "$INSTDIR\tesvon.exe"
  Delete "$INSTDIR\tesvon-batch.exe"
  Delete "$INSTDIR\README-Windows.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
