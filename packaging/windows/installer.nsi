; The Windows installer: the menu, the register tool and the demo package into Program Files
; for every user of the PC, a Start-menu and a desktop shortcut that start the menu in its own
; folder (where it finds its package), a Start-menu entry for the teacher's report, an entry in
; "Apps and features", and the shared folder of the learner register with write access for
; every user. /S installs and uninstalls without questions; uninstalling leaves the learner
; register alone.
;
; The school may put its own package's files (activity programs, music, sounds) into the same
; folder. A demo file is therefore written only where there is no file of that name, or where
; the file is one this installer wrote and nobody has changed since; demo-files.txt records each
; one written with its size and time, and the uninstaller deletes only those still unchanged.
;
; makensis -DVERSION=x.y.z -DSTAGE=DIR -DICON=FILE -DOWN_INSTALL=FILE -DDEMO_INSTALL=FILE
;          -DUNINSTALL_LIST=FILE -DOUTFILE=FILE -DSETTINGS=FILE
;   STAGE: the folder to install, laid out as in the zip; OWN_INSTALL: the File lines of the
;   programs, guides and licences; DEMO_INSTALL: a DEMO_FILE line per file of the demo package;
;   UNINSTALL_LIST: the Delete lines of the own files and the RMDir lines of every folder;
;   SETTINGS: the configuration with every setting commented out.

; A 64-bit installer, as the program is (and Wine here runs only 64-bit programs).
Target amd64-unicode
SetCompressor /SOLID lzma
!define TITLE "Vonkel Gr 0-1"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${TITLE}"
!define DEMO_RECORD "$INSTDIR\demo-files.txt"
!define REPORT_LINK "$SMPROGRAMS\${TITLE}\Teacher's report.lnk"
!define REPORT_LINK_AF "$SMPROGRAMS\${TITLE}\Onderwyser se verslag.lnk"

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

; The stamp of the file $R0: "SIZE|TIME-HIGH|TIME-LOW" in $R1, or "" when there is no such file.
; Uses $R2 to $R5.
!macro FILE_STAMP_FUNCTION PREFIX
Function ${PREFIX}FileStamp
  StrCpy $R1 ""
  IfFileExists "$R0" 0 done
  ClearErrors
  GetFileTime "$R0" $R2 $R3
  IfErrors done
  FileOpen $R4 "$R0" r
  IfErrors done
  FileSeek $R4 0 END $R5
  FileClose $R4
  StrCpy $R1 "$R5|$R2|$R3"
  done:
FunctionEnd
!macroend
!insertmacro FILE_STAMP_FUNCTION ""
!insertmacro FILE_STAMP_FUNCTION "un."

; The line $R8 of the record without its line end, split at its first "|": the path in $R6, the
; stamp in $R7. Uses $R9, $0 and $1.
!macro SPLIT_RECORD_FUNCTION PREFIX
Function ${PREFIX}SplitRecordLine
  trim:
    StrCpy $R9 $R8 1 -1
    StrCmp $R9 "$\r" +2
    StrCmp $R9 "$\n" 0 +3
    StrCpy $R8 $R8 -1
    Goto trim
  StrCpy $R6 ""
  StrCpy $R7 ""
  StrLen $1 $R8
  StrCpy $0 0
  find:
    IntCmp $0 $1 done 0 done
    StrCpy $R9 $R8 1 $0
    StrCmp $R9 "|" found
    IntOp $0 $0 + 1
    Goto find
  found:
    StrCpy $R6 $R8 $0
    IntOp $0 $0 + 1
    StrCpy $R7 $R8 "" $0
  done:
FunctionEnd
!macroend
!insertmacro SPLIT_RECORD_FUNCTION ""
!insertmacro SPLIT_RECORD_FUNCTION "un."

; The stamp recorded for the path $R6 (relative to $INSTDIR) in $2, or "" when the record does
; not name it. Uses $3 and $R7 to $R9, $0 and $1.
Function RecordedStamp
  StrCpy $2 ""
  StrCpy $4 $R6
  ClearErrors
  FileOpen $3 "${DEMO_RECORD}" r
  IfErrors done
  next:
    ClearErrors
    FileRead $3 $R8
    IfErrors close
    Call SplitRecordLine
    StrCmp $R6 $4 0 next
    StrCpy $2 $R7
  close:
  FileClose $3
  StrCpy $R6 $4
  done:
FunctionEnd

Var NewRecord
; Installs one demo file, SOURCE, as NAME under $INSTDIR where the school's file is not in the
; way, and records it; NUMBER makes the labels unique.
!macro DEMO_FILE NAME SOURCE NUMBER
  StrCpy $R6 "${NAME}"
  StrCpy $R0 "$INSTDIR\${NAME}"
  Call FileStamp
  StrCmp $R1 "" demo_write_${NUMBER}
  Call RecordedStamp
  StrCmp $2 $R1 demo_write_${NUMBER}
  DetailPrint "Kept the school's $R6"
  Goto demo_done_${NUMBER}
  demo_write_${NUMBER}:
  File "/oname=$INSTDIR\${NAME}" "${SOURCE}"
  Call FileStamp
  FileWrite $NewRecord "$R6|$R1$\r$\n"
  demo_done_${NUMBER}:
!macroend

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
  !include "${OWN_INSTALL}"
  FileOpen $NewRecord "$INSTDIR\demo-files.new" w
  !include "${DEMO_INSTALL}"
  FileClose $NewRecord
  Delete "${DEMO_RECORD}"
  Rename "$INSTDIR\demo-files.new" "${DEMO_RECORD}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; A shortcut's working folder is the output path when it is made: the menu's own folder.
  SetOutPath "$INSTDIR"
  CreateDirectory "$SMPROGRAMS\${TITLE}"
  CreateShortCut "$SMPROGRAMS\${TITLE}\${TITLE}.lnk" "$INSTDIR\vonkel.exe" "" "$INSTDIR\vonkel.exe" 0
  CreateShortCut "$DESKTOP\${TITLE}.lnk" "$INSTDIR\vonkel.exe" "" "$INSTDIR\vonkel.exe" 0
  ; The teacher's report, one entry per language: the register as a web page in the user's
  ; temporary folder, opened in the browser; the console window stays minimised.
  CreateShortCut "${REPORT_LINK}" "$SYSDIR\cmd.exe" \
    '/c ""$INSTDIR\vonkel-register.exe" --html "%TEMP%\vonkel-report.html" --lang en && start "" "%TEMP%\vonkel-report.html""' \
    "$INSTDIR\vonkel-register.exe" 0 SW_SHOWMINIMIZED
  CreateShortCut "${REPORT_LINK_AF}" "$SYSDIR\cmd.exe" \
    '/c ""$INSTDIR\vonkel-register.exe" --html "%TEMP%\vonkel-verslag.html" --lang af && start "" "%TEMP%\vonkel-verslag.html""' \
    "$INSTDIR\vonkel-register.exe" 0 SW_SHOWMINIMIZED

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
  Delete "${REPORT_LINK}"
  Delete "${REPORT_LINK_AF}"
  RMDir "$SMPROGRAMS\${TITLE}"
  Delete "$DESKTOP\${TITLE}.lnk"
  ; The demo files this installer wrote, each only while its size and time are as recorded.
  ClearErrors
  FileOpen $3 "${DEMO_RECORD}" r
  IfErrors demo_done
  demo_next:
    ClearErrors
    FileRead $3 $R8
    IfErrors demo_close
    Call un.SplitRecordLine
    StrCmp $R6 "" demo_next
    StrCpy $R0 "$INSTDIR\$R6"
    Call un.FileStamp
    StrCmp $R1 $R7 0 demo_keep
    Delete "$R0"
    Goto demo_next
    demo_keep:
    StrCmp $R1 "" demo_next
    DetailPrint "Kept the school's $R6"
    Goto demo_next
  demo_close:
  FileClose $3
  Delete "${DEMO_RECORD}"
  demo_done:
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; The learner register (documents under ALLUSERSPROFILE) stays: it holds the learners' work.
  ; The configuration in %ProgramData%\Vonkel stays too: it holds the school's settings.
SectionEnd
