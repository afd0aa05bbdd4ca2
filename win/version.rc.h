// The version resource shared by chazhao.exe and chazhao-cli.exe. The including file
// defines CHAZHAO_FILE_NAME and CHAZHAO_FILE_DESCRIPTION first.
#include <winver.h>

VS_VERSION_INFO VERSIONINFO
 FILEVERSION 1,0,0,0
 PRODUCTVERSION 1,0,0,0
 FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
 FILEFLAGS 0
 FILEOS VOS_NT_WINDOWS32
 FILETYPE VFT_APP
 FILESUBTYPE 0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "080404b0"
    BEGIN
      VALUE "FileDescription", CHAZHAO_FILE_DESCRIPTION
      VALUE "FileVersion", "1.0.0"
      VALUE "InternalName", CHAZHAO_FILE_NAME
      VALUE "OriginalFilename", CHAZHAO_FILE_NAME
      VALUE "ProductName", "文件查找"
      VALUE "ProductVersion", "1.0.0"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x0804, 1200
  END
END
