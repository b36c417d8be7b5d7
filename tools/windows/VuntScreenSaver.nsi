; The Windows installer of Vunt Screen Saver: the saver, its plug-ins and helpers for the current
; user (the default) or for all users, chosen on a page or with /CurrentUser or /AllUsers; the
; saver chosen as the screen saver when the user keeps that part ticked; an uninstaller that takes
; everything away again. Built by tools/windows/make-installer.sh with -DBUILD=<folder of files>
; -DOUTFILE=<installer> -DVERSION=<x.y>.
Unicode true
SetCompressor /SOLID lzma

!define PRODUCT "Vunt Screen Saver"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VuntScreenSaver"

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

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Vunt Screen Saver (required)" SecSaver
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${BUILD}\VuntScreenSaver.scr"
  File /nonfatal "${BUILD}\*.spi"
  File /nonfatal "${BUILD}\*.exe"
  File /nonfatal "${BUILD}\*.dll"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} settings.lnk" "$INSTDIR\VuntScreenSaver.scr" "/c"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\Uninstall.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The Vunt developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The licence texts: ours, and those of the libraries of others the programs carry.
Section "-Licences" SecLicences
  SetOutPath "$INSTDIR"
  File "${BUILD}\LICENSE.txt"
  SetOutPath "$INSTDIR\licences"
  File "${BUILD}\licences\*.txt"
SectionEnd

; The screen saver of the user who installs: what the Screen Saver Settings set.
Section "Use it as my screen saver" SecChoose
  WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "$INSTDIR\VuntScreenSaver.scr"
  WriteRegStr HKCU "Control Panel\Desktop" "ScreenSaveActive" "1"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecSaver} "The saver, its picture plug-ins and their helpers."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecChoose} "Makes Vunt Screen Saver the screen saver that starts when the computer is idle."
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
  ReadRegStr $0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  ${If} $0 == "$INSTDIR\VuntScreenSaver.scr"
    DeleteRegValue HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  ${EndIf}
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
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} settings.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
