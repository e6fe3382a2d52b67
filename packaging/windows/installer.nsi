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
LangString PathAdded ${LANG_JAPANESE} "PATH にインストール先のフォルダーを追加しました。"
LangString PathAdded ${LANG_ENGLISH} "The install folder was added to PATH."
LangString PathHadIt ${LANG_JAPANESE} "PATH にはインストール先のフォルダーが既にあるため変更しませんでした。"
LangString PathHadIt ${LANG_ENGLISH} "PATH was left unchanged: it already holds the install folder."
LangString PathNotWhole ${LANG_JAPANESE} "PATH を読み書きできなかったため変更しませんでした。"
LangString PathNotWhole ${LANG_ENGLISH} "PATH was left unchanged: it could not be read or written whole."
LangString PathTooLong ${LANG_JAPANESE} "PATH が長すぎるため変更しませんでした。tesvon-batch.exe はインストール先のフォルダーから実行してください。"
LangString PathTooLong ${LANG_ENGLISH} "PATH was left unchanged: it is too long to take another folder. Run tesvon-batch.exe from the install folder."
LangString PathLeft ${LANG_JAPANESE} "PATH を読み書きできなかったため、インストール先のフォルダーを PATH から削除できませんでした。"
LangString PathLeft ${LANG_ENGLISH} "The install folder could not be taken out of PATH: PATH could not be read or written whole."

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

; The PATH of all users is edited by path-entry.exe, never in a string of
; the installer's: those hold ${NSIS_MAX_STRLEN} characters, and a longer
; PATH, read into one, comes back cut or empty. The helper goes into the
; installer and the uninstaller, and is run from the plug-ins folder, which
; is removed when they end. $0 is its exit status (see win32/path_entry.cpp),
; or "error" when it could not be started.
!macro RunPathEntry ARGUMENTS
  InitPluginsDir
  File "/oname=$PLUGINSDIR\path-entry.exe" "${STAGING}\path-entry.exe"
  ClearErrors
  ExecWait '"$PLUGINSDIR\path-entry.exe" ${ARGUMENTS}' $0
  ${If} ${Errors}
    StrCpy $0 "error"
  ${EndIf}
!macroend

; A line of the install log, install.log in the install folder (UTF-16
; with its mark, which Notepad reads in any language): under /S it and the
; exit status are the only words the installer has.
Var InstallLog
Function WriteLog
  Exch $R9
  ClearErrors
  FileOpen $InstallLog "$INSTDIR\install.log" a
  ${IfNot} ${Errors}
    FileSeek $InstallLog 0 END $R8
    ${If} $R8 == 0
      FileWriteWord $InstallLog 0xFEFF
    ${EndIf}
    FileWriteUTF16LE $InstallLog "$R9$\r$\n"
    FileClose $InstallLog
  ${EndIf}
  Pop $R9
FunctionEnd
!macro Log TEXT
  DetailPrint "${TEXT}"
  Push "${TEXT}"
  Call WriteLog
!macroend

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
; other: not one the user had made before. PathCreated says the system had
; no PATH before it, so that the uninstaller leaves none either. When the
; PATH cannot be read or written whole, or would grow past the system's
; limit, nothing of it changes, the log says so and the installer ends with
; exit status 3.
Section "$(PathSection)" PathSection
  !insertmacro RunPathEntry 'add "$INSTDIR"'
  ${If} $0 == 0
  ${OrIf} $0 == 2
    WriteRegStr HKLM "${UNINSTALL_KEY}" "PathEntry" "$INSTDIR"
    ${If} $0 == 2
      WriteRegDWORD HKLM "${UNINSTALL_KEY}" "PathCreated" 1
    ${EndIf}
    !insertmacro Log "$(PathAdded)"
  ${ElseIf} $0 == 1
    ; Already there: ours only when an earlier installation put it there.
    !insertmacro Log "$(PathHadIt)"
  ${Else}
    ${If} $0 == 4
      !insertmacro Log "$(PathTooLong)"
      MessageBox MB_ICONEXCLAMATION "$(PathTooLong)" /SD IDOK
    ${Else}
      !insertmacro Log "$(PathNotWhole)"
      MessageBox MB_ICONEXCLAMATION "$(PathNotWhole)" /SD IDOK
    ${EndIf}
    SetErrorLevel 3
  ${EndIf}
SectionEnd

; Removes exactly what the installer put down; the folder goes only when
; nothing of the user's is left in it.
Section "Uninstall"
  ClearErrors
  ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "PathEntry"
  ${IfNot} ${Errors}
  ${AndIf} $R1 != ""
    ClearErrors
    ReadRegDWORD $R2 HKLM "${UNINSTALL_KEY}" "PathCreated"
    ${If} $R2 == 1
      !insertmacro RunPathEntry 'remove "$R1" --drop-empty'
    ${Else}
      !insertmacro RunPathEntry 'remove "$R1"'
    ${EndIf}
    ${If} $0 != 0
    ${AndIf} $0 != 1
      ; The files still go; the entry stays and the user is told why.
      DetailPrint "$(PathNotWhole)"
      MessageBox MB_ICONEXCLAMATION "$(PathLeft)" /SD IDOK
      SetErrorLevel 3
    ${EndIf}
  ${EndIf}

  Delete "$SMPROGRAMS\${WINDOW_NAME}.lnk"
  Delete "$SMPROGRAMS\${WINDOW_NAME} README.lnk"
  Delete "$INSTDIR\tesvon.exe"
  Delete "$INSTDIR\tesvon-batch.exe"
  Delete "$INSTDIR\README-Windows.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\install.log"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
