// The version resource shared by chazhao.exe and chazhao-cli.exe. The including file
// defines CHAZHAO_FILE_NAME and CHAZHAO_FILE_DESCRIPTION first; the numbers come from the
// project's version in CMake.
#include <winver.h>

#include "chazhao_version.h"

VS_VERSION_INFO VERSIONINFO
 FILEVERSION CHAZHAO_VERSION_NUMBERS
 PRODUCTVERSION CHAZHAO_VERSION_NUMBERS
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
      VALUE "FileVersion", CHAZHAO_VERSION
      VALUE "InternalName", CHAZHAO_FILE_NAME
      VALUE "OriginalFilename", CHAZHAO_FILE_NAME
      VALUE "ProductName", "文件查找"
      VALUE "ProductVersion", CHAZHAO_VERSION
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x0804, 1200
  END
END
