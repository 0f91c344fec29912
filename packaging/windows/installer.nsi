; The Windows installer: the menu, the register tool and the demo package into Program Files
; for every user of the PC, a Start-menu and a desktop shortcut that start the menu in its own
; folder (where it finds its package), an entry in "Apps and features", and the shared folder
; of the learner register with write access for every user. /S installs and uninstalls
; without questions; uninstalling leaves the learner register alone.
;
; makensis -DVERSION=x.y.z -DSTAGE=DIR -DICON=FILE -DUNINSTALL_LIST=FILE -DOUTFILE=FILE
;          -DSETTINGS=FILE
;   STAGE: the folder to install, laid out as in the zip; UNINSTALL_LIST: the Delete and RMDir
;   lines for exactly its files, so the uninstaller removes nothing else; SETTINGS: the
;   configuration with every setting commented out.

; A 64-bit installer, as the program is (and Wine here runs only 64-bit programs).
Target amd64-unicode
SetCompressor /SOLID lzma
!define TITLE "Vonkel Gr 0-1"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${TITLE}"

Name "${TITLE}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\${TITLE}"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${TITLE}"
VIAddVersionKey /LANG=1033 "FileDescription" "${TITLE} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "Vonkel developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 Vonkel developers. GPL-3.0-or-later."

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles
LicenseData "${STAGE}\LICENSE.txt"

Function .onInit
  ; A 64-bit program: its folder and its registry entries are the 64-bit ones.
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; A shortcut's working folder is the output path when it is made: the menu's own folder.
  SetOutPath "$INSTDIR"
  CreateDirectory "$SMPROGRAMS\${TITLE}"
  CreateShortCut "$SMPROGRAMS\${TITLE}\${TITLE}.lnk" "$INSTDIR\vonkel.exe" "" "$INSTDIR\vonkel.exe" 0
  CreateShortCut "$DESKTOP\${TITLE}.lnk" "$INSTDIR\vonkel.exe" "" "$INSTDIR\vonkel.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${TITLE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Vonkel developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vonkel.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; The learner register lies in "documents" under ALLUSERSPROFILE (C:\ProgramData), shared by
  ; every user; the menu of a user without rights there would fall back to its own folder.
  ; Members of Users (SID S-1-5-32-545, whatever the system's language) may create and change
  ; files in it, also files another user made. icacls ships with Windows since Vista.
  ReadEnvStr $0 ALLUSERSPROFILE
  StrCmp $0 "" register_done
  CreateDirectory "$0\documents"
  DetailPrint "Register folder: $0\documents"
  nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$0\documents" /grant *S-1-5-32-545:(OI)(CI)M'
  Pop $1
  StrCmp $1 "0" register_done
  DetailPrint "icacls could not give every user write access to $0\documents ($1)"
  register_done:

  ; The administrator's configuration in %ProgramData%\Vonkel. A copy that is there already is
  ; the school's own: installing again keeps it, and so does uninstalling.
  SetOverwrite off
  SetOutPath "$APPDATA\Vonkel"
  File "${SETTINGS}"
  SetOverwrite on
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${TITLE}\${TITLE}.lnk"
  RMDir "$SMPROGRAMS\${TITLE}"
  Delete "$DESKTOP\${TITLE}.lnk"
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; The learner register (documents under ALLUSERSPROFILE) stays: it holds the learners' work.
  ; The configuration in %ProgramData%\Vonkel stays too: it holds the school's settings.
SectionEnd
