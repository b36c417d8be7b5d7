; The Windows installer of Vunt Screen Saver: the saver, its plug-ins and helpers for the current
; user (the default) or for all users, chosen on a page or with /CurrentUser or /AllUsers; the
; saver chosen as the screen saver when the user keeps that part ticked, the previous choice kept;
; an uninstaller that takes everything away again and gives the previous screen saver back. Its
; pages speak Japanese or English by the user's language. Built by tools/windows/make-installer.sh
; with -DBUILD=<folder of files> -DOUTFILE=<installer> -DVERSION=<x.y>.
Unicode true
SetCompressor /SOLID lzma

!define PRODUCT "Vunt Screen Saver"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VuntScreenSaver"
!define DESKTOP_KEY "Control Panel\Desktop"
; What the user's screen saver settings were before the installer chose the saver.
!define KEPT_KEY "Software\VuntScreenSaver\Installer"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_INSTDIR "VuntScreenSaver"
!define MULTIUSER_USE_PROGRAMFILES64
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
ShowInstDetails show

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${BUILD}\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

; --- our own texts in both languages ---
; Component names stay short: the components list cuts a longer one at its edge.
LangString SecSaverName ${LANG_ENGLISH} "${PRODUCT}"
LangString SecSaverName ${LANG_JAPANESE} "${PRODUCT} 本体"
LangString SecChooseName ${LANG_ENGLISH} "Set as screen saver"
LangString SecChooseName ${LANG_JAPANESE} "スクリーンセーバーに設定"
LangString SecSaverText ${LANG_ENGLISH} "The saver, its picture plug-ins and their helpers (required)."
LangString SecSaverText ${LANG_JAPANESE} "本体、画像プラグインとその補助プログラム（必須）。"
LangString SecChooseText ${LANG_ENGLISH} "Makes ${PRODUCT} the screen saver that starts when the computer is idle. Uninstalling it gives the previous one back."
LangString SecChooseText ${LANG_JAPANESE} "コンピューターを使っていないときに起動するスクリーンセーバーを ${PRODUCT} にします。アンインストールすると元のスクリーンセーバーに戻ります。"
LangString ShortcutSettings ${LANG_ENGLISH} "${PRODUCT} settings"
LangString ShortcutSettings ${LANG_JAPANESE} "${PRODUCT} の設定"
LangString ShortcutUninstall ${LANG_ENGLISH} "Uninstall ${PRODUCT}"
LangString ShortcutUninstall ${LANG_JAPANESE} "${PRODUCT} のアンインストール"

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
  ; The uninstaller speaks the installer's language, so it finds the shortcuts by their names.
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "Language"
  ${If} $0 != ""
    StrCpy $LANGUAGE $0
  ${EndIf}
FunctionEnd

Section "$(SecSaverName)" SecSaver
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${BUILD}\VuntScreenSaver.scr"
  File /nonfatal "${BUILD}\*.spi"
  File /nonfatal "${BUILD}\*.exe"
  File /nonfatal "${BUILD}\*.dll"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\$(ShortcutSettings).lnk" "$INSTDIR\VuntScreenSaver.scr" "/c"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\$(ShortcutUninstall).lnk" "$INSTDIR\Uninstall.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The Vunt developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Language" $LANGUAGE
SectionEnd

; The licence texts: ours, and those of the libraries of others the programs carry.
Section "-Licences" SecLicences
  SetOutPath "$INSTDIR"
  File "${BUILD}\LICENSE.txt"
  SetOutPath "$INSTDIR\licences"
  File "${BUILD}\licences\*.txt"
SectionEnd

; --- the screen saver choice, kept and given back ---
; The screen saver of the user who installs: what the Screen Saver Settings set. What was there
; before is kept first, so that the uninstaller can give it back.
Section "$(SecChooseName)" SecChoose
  Call KeepPreviousChoice
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$INSTDIR\VuntScreenSaver.scr"
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
SectionEnd

; Keeps the desktop value NAME in the record under KEPT: its text and whether it was there at all
; (an empty value is not a missing one).
!macro KeepDesktopValue NAME KEPT
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "${NAME}"
  ${If} ${Errors}
    WriteRegDWORD HKCU "${KEPT_KEY}" "${KEPT}WasSet" 0
    DeleteRegValue HKCU "${KEPT_KEY}" "${KEPT}"
  ${Else}
    WriteRegDWORD HKCU "${KEPT_KEY}" "${KEPT}WasSet" 1
    WriteRegStr HKCU "${KEPT_KEY}" "${KEPT}" $0
  ${EndIf}
!macroend

; A reinstall over the saver already chosen keeps the record of the first install: the choice
; before that one is what the uninstaller gives back.
Function KeepPreviousChoice
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == "$INSTDIR\VuntScreenSaver.scr"
    ClearErrors
    ReadRegDWORD $1 HKCU "${KEPT_KEY}" "SaverWasSet"
    ${IfNot} ${Errors}
      Return
    ${EndIf}
    ; Chosen by an installer that kept nothing: what came before is unknown.
    WriteRegDWORD HKCU "${KEPT_KEY}" "SaverWasSet" 0
  ${Else}
    !insertmacro KeepDesktopValue "SCRNSAVE.EXE" "Saver"
  ${EndIf}
  !insertmacro KeepDesktopValue "ScreenSaveActive" "Active"
FunctionEnd

; Puts back the desktop value NAME as the record KEPT has it, or deletes it when it was not there.
!macro GiveBackDesktopValue NAME KEPT
  ReadRegDWORD $1 HKCU "${KEPT_KEY}" "${KEPT}WasSet"
  ${If} $1 == 1
    ReadRegStr $2 HKCU "${KEPT_KEY}" "${KEPT}"
    WriteRegStr HKCU "${DESKTOP_KEY}" "${NAME}" $2
  ${Else}
    DeleteRegValue HKCU "${DESKTOP_KEY}" "${NAME}"
  ${EndIf}
!macroend

; Only while the saver is still the user's choice: a screen saver chosen since is left alone.
; Without a record (an older installer) the saver's name goes and ScreenSaveActive stays.
Function un.GiveBackChoice
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == "$INSTDIR\VuntScreenSaver.scr"
    ClearErrors
    ReadRegDWORD $1 HKCU "${KEPT_KEY}" "ActiveWasSet"
    ${If} ${Errors}
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${Else}
      !insertmacro GiveBackDesktopValue "SCRNSAVE.EXE" "Saver"
      !insertmacro GiveBackDesktopValue "ScreenSaveActive" "Active"
    ${EndIf}
  ${EndIf}
  DeleteRegKey HKCU "${KEPT_KEY}"
  DeleteRegKey /ifempty HKCU "Software\VuntScreenSaver"
FunctionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecSaver} $(SecSaverText)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecChoose} $(SecChooseText)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The licence texts, taken away before the folder they are in.
Section "un.Licences"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\licences\*.txt"
  RMDir "$INSTDIR\licences"
SectionEnd

; Everything the installer put there, and the files the saver writes beside itself when it may
; (its settings, run marker and default assets); the folder goes when nothing else is left in it.
Section "Uninstall"
  Call un.GiveBackChoice
  Delete "$INSTDIR\VuntScreenSaver.scr"
  Delete "$INSTDIR\*.spi"
  Delete "$INSTDIR\vunt-plugin-host*.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\VuntScreenSaver.ini"
  Delete "$INSTDIR\xcheck.ch"
  Delete "$INSTDIR\VuntScreenSaver.mid"
  Delete "$INSTDIR\VuntScreenSaver.wav"
  Delete "$INSTDIR\VuntScr.doc"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}\$(ShortcutSettings).lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\$(ShortcutUninstall).lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
