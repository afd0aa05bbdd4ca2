#include "app/win32_script_library.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "app/win32_embedded_archive.h"

namespace chazhao {
namespace {

// The mounted archive: one per process, set up once before any interpreter reads from it,
// read-only afterwards (Tcl may ask from any thread).
struct MountedArchive {
  std::string root;  // the exe's normalized path, e.g. C:/Program Files/chazhao/chazhao.exe
  ArchiveIndex index;
};
MountedArchive* mounted = nullptr;

// The path relative to the mount root ("" for the root itself), or nullopt when the path is
// not inside the archive.
std::optional<std::string_view> relative_path(Tcl_Obj* path) {
  Tcl_Obj* normalized = Tcl_FSGetNormalizedPath(nullptr, path);
  if (normalized == nullptr || mounted == nullptr) return std::nullopt;
  int size = 0;
  const char* text = Tcl_GetStringFromObj(normalized, &size);
  std::string_view whole(text, static_cast<std::size_t>(size));
  std::string_view root = mounted->root;
  // Windows file names compare without regard to ASCII case.
  if (whole.size() < root.size() || strncasecmp(whole.data(), root.data(), root.size()) != 0) {
    return std::nullopt;
  }
  whole.remove_prefix(root.size());
  if (whole.empty()) return whole;
  if (whole.front() != '/') return std::nullopt;
  return whole.substr(1);
}

const std::span<const std::byte>* file_at(std::string_view relative) {
  auto found = mounted->index.files.find(relative);
  return found == mounted->index.files.end() ? nullptr : &found->second;
}

bool is_folder(std::string_view relative) {
  return relative.empty() || mounted->index.folders.contains(relative);
}

int path_in_archive(Tcl_Obj* path, ClientData* /*client_data*/) {
  return relative_path(path) ? TCL_OK : -1;
}

int stat_entry(Tcl_Obj* path, Tcl_StatBuf* out) {
  auto relative = relative_path(path);
  if (!relative) return -1;
  std::memset(out, 0, sizeof *out);
  out->st_nlink = 1;
  if (auto file = file_at(*relative)) {
    out->st_mode = S_IFREG | 0444;
    out->st_size = static_cast<decltype(out->st_size)>(file->size());
    return 0;
  }
  if (is_folder(*relative)) {
    out->st_mode = S_IFDIR | 0555;
    return 0;
  }
  Tcl_SetErrno(ENOENT);
  return -1;
}

int access_entry(Tcl_Obj* path, int mode) {
  auto relative = relative_path(path);
  if (!relative || (!file_at(*relative) && !is_folder(*relative))) {
    Tcl_SetErrno(ENOENT);
    return -1;
  }
  if (mode & W_OK) {
    Tcl_SetErrno(EACCES);
    return -1;
  }
  return 0;
}

// A channel that reads one archived file from memory.
struct MemoryReader {
  std::span<const std::byte> bytes;
  std::size_t position = 0;
};

int close_reader(ClientData data, Tcl_Interp* /*interp*/) {
  delete static_cast<MemoryReader*>(data);
  return 0;
}

int read_reader(ClientData data, char* buffer, int wanted, int* /*error*/) {
  auto* reader = static_cast<MemoryReader*>(data);
  std::size_t left = reader->bytes.size() - reader->position;
  std::size_t count = std::min(left, static_cast<std::size_t>(std::max(wanted, 0)));
  std::memcpy(buffer, reader->bytes.data() + reader->position, count);
  reader->position += count;
  return static_cast<int>(count);
}

int refuse_write(ClientData /*data*/, const char* /*buffer*/, int /*size*/, int* error) {
  *error = EACCES;
  return -1;
}

Tcl_WideInt seek_reader(ClientData data, Tcl_WideInt offset, int whence, int* error) {
  auto* reader = static_cast<MemoryReader*>(data);
  Tcl_WideInt base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? static_cast<Tcl_WideInt>(reader->position)
                                          : static_cast<Tcl_WideInt>(reader->bytes.size());
  Tcl_WideInt target = base + offset;
  if (target < 0 || target > static_cast<Tcl_WideInt>(reader->bytes.size())) {
    *error = EINVAL;
    return -1;
  }
  reader->position = static_cast<std::size_t>(target);
  return target;
}

int seek_reader_narrow(ClientData data, long offset, int whence, int* error) {
  return static_cast<int>(seek_reader(data, offset, whence, error));
}

void watch_nothing(ClientData /*data*/, int /*mask*/) {}

int no_handle(ClientData /*data*/, int /*direction*/, ClientData* /*handle*/) {
  return TCL_ERROR;
}

Tcl_ChannelType memory_channel_type = {
    .typeName = "chazhaoarchive",
    .version = TCL_CHANNEL_VERSION_5,
    .closeProc = close_reader,
    .inputProc = read_reader,
    .outputProc = refuse_write,
    .seekProc = seek_reader_narrow,
    .setOptionProc = nullptr,
    .getOptionProc = nullptr,
    .watchProc = watch_nothing,
    .getHandleProc = no_handle,
    .close2Proc = nullptr,
    .blockModeProc = nullptr,
    .flushProc = nullptr,
    .handlerProc = nullptr,
    .wideSeekProc = seek_reader,
    .threadActionProc = nullptr,
    .truncateProc = nullptr,
};

Tcl_Channel open_entry(Tcl_Interp* interp, Tcl_Obj* path, int mode, int /*permissions*/) {
  auto relative = relative_path(path);
  const std::span<const std::byte>* file = relative ? file_at(*relative) : nullptr;
  if ((mode & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0) {
    Tcl_SetErrno(EACCES);
    if (interp) Tcl_SetObjResult(interp, Tcl_NewStringObj("the script library is read-only", -1));
    return nullptr;
  }
  if (file == nullptr) {
    Tcl_SetErrno(ENOENT);
    if (interp)
      Tcl_SetObjResult(interp, Tcl_NewStringObj("no such file in the script library", -1));
    return nullptr;
  }
  static std::atomic<unsigned> serial{0};
  std::string name = "chazhaoarchive" + std::to_string(serial++);
  return Tcl_CreateChannel(&memory_channel_type, name.c_str(), new MemoryReader{*file},
                           TCL_READABLE);
}

// Whatever would change the archive fails as on a read-only medium. Left out, Tcl would take
// some of these for "nothing to do" and report success.
int refuse_change(Tcl_Obj* /*path*/) {
  Tcl_SetErrno(EACCES);
  return -1;
}

int refuse_folder_removal(Tcl_Obj* path, int /*recursive*/, Tcl_Obj** error_path) {
  if (error_path) {
    *error_path = path;
    Tcl_IncrRefCount(path);
  }
  Tcl_SetErrno(EACCES);
  return -1;
}

int refuse_rename(Tcl_Obj* /*from*/, Tcl_Obj* /*to*/) {
  Tcl_SetErrno(EACCES);
  return -1;
}

bool wanted_kind(Tcl_GlobTypeData* types, bool folder) {
  if (types == nullptr || types->type == 0) return true;
  if (types->type & TCL_GLOB_TYPE_MOUNT) return false;
  return (folder && (types->type & TCL_GLOB_TYPE_DIR)) ||
         (!folder && (types->type & TCL_GLOB_TYPE_FILE));
}

int match_in_folder(Tcl_Interp* /*interp*/, Tcl_Obj* result, Tcl_Obj* path, const char* pattern,
                    Tcl_GlobTypeData* types) {
  auto relative = relative_path(path);
  if (!relative) return TCL_OK;
  if (pattern == nullptr) {
    // The question is about `path` itself.
    bool folder = is_folder(*relative);
    if ((folder || file_at(*relative)) && wanted_kind(types, folder)) {
      Tcl_ListObjAppendElement(nullptr, result, path);
    }
    return TCL_OK;
  }
  if (!is_folder(*relative)) return TCL_OK;
  std::string prefix = relative->empty() ? std::string() : std::string(*relative) + "/";
  auto add_if_child = [&](std::string_view name, bool folder) {
    std::string tail(name.substr(prefix.size()));
    if (tail.find('/') != std::string::npos || !wanted_kind(types, folder) ||
        !Tcl_StringCaseMatch(tail.c_str(), pattern, 1)) {
      return;
    }
    Tcl_Obj* tail_object = Tcl_NewStringObj(tail.c_str(), -1);
    Tcl_IncrRefCount(tail_object);
    Tcl_ListObjAppendElement(nullptr, result, Tcl_FSJoinToPath(path, 1, &tail_object));
    Tcl_DecrRefCount(tail_object);
  };
  auto in_folder = [&](std::string_view name) { return name.starts_with(prefix); };
  for (auto it = mounted->index.folders.lower_bound(prefix);
       it != mounted->index.folders.end() && in_folder(*it); ++it) {
    add_if_child(*it, true);
  }
  for (auto it = mounted->index.files.lower_bound(prefix);
       it != mounted->index.files.end() && in_folder(it->first); ++it) {
    add_if_child(it->first, false);
  }
  return TCL_OK;
}

Tcl_Obj* path_type(Tcl_Obj* /*path*/) {
  return Tcl_NewStringObj("chazhaoarchive", -1);
}

Tcl_Filesystem archive_filesystem = {
    .typeName = "chazhaoarchive",
    .structureLength = sizeof(Tcl_Filesystem),
    .version = TCL_FILESYSTEM_VERSION_1,
    .pathInFilesystemProc = path_in_archive,
    // No internal representation: the path text is all we need.
    .dupInternalRepProc = nullptr,
    .freeInternalRepProc = nullptr,
    .internalToNormalizedProc = nullptr,
    .createInternalRepProc = nullptr,
    // The native normalization already leaves the part inside the archive as it is.
    .normalizePathProc = nullptr,
    .filesystemPathTypeProc = path_type,
    .filesystemSeparatorProc = nullptr,
    .statProc = stat_entry,
    .accessProc = access_entry,
    .openFileChannelProc = open_entry,
    .matchInDirectoryProc = match_in_folder,
    // The archive is read-only.
    .utimeProc = nullptr,
    .linkProc = nullptr,
    .listVolumesProc = nullptr,
    .fileAttrStringsProc = nullptr,
    .fileAttrsGetProc = nullptr,
    .fileAttrsSetProc = nullptr,
    .createDirectoryProc = refuse_change,
    .removeDirectoryProc = refuse_folder_removal,
    .deleteFileProc = refuse_change,
    .copyFileProc = nullptr,  // Tcl copies out of the archive by reading it
    .renameFileProc = refuse_rename,
    .copyDirectoryProc = nullptr,
    .lstatProc = stat_entry,
    .loadFileProc = nullptr,
    .getCwdProc = nullptr,
    .chdirProc = nullptr,
};

void fail(Tcl_Interp* interp, const char* message) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(message, -1));
}

}  // namespace

bool install_script_library(Tcl_Interp* interp) {
  if (mounted == nullptr) {
    auto index = read_ustar(embedded_script_archive());
    if (!index) {
      fail(interp, "the embedded script library is damaged");
      return false;
    }
    const char* exe = Tcl_GetNameOfExecutable();
    if (exe == nullptr) {
      fail(interp, "the program's own path is unknown");
      return false;
    }
    Tcl_Obj* exe_path = Tcl_NewStringObj(exe, -1);
    Tcl_IncrRefCount(exe_path);
    Tcl_Obj* normalized = Tcl_FSGetNormalizedPath(nullptr, exe_path);
    std::string root = normalized ? Tcl_GetString(normalized) : exe;
    Tcl_DecrRefCount(exe_path);
    mounted = new MountedArchive{std::move(root), std::move(*index)};
    Tcl_FSRegister(nullptr, &archive_filesystem);

    // Encodings come from the archive; the system one is what the environment names (on
    // Windows the ANSI code page, cp936 on a Chinese system).
    std::string encodings = mounted->root + "/tcl8.6/encoding";
    Tcl_Obj* search_path = Tcl_NewListObj(0, nullptr);
    Tcl_ListObjAppendElement(nullptr, search_path, Tcl_NewStringObj(encodings.c_str(), -1));
    Tcl_SetEncodingSearchPath(search_path);
    Tcl_DString name;
    Tcl_SetSystemEncoding(nullptr, Tcl_GetEncodingNameFromEnvironment(&name));
    Tcl_DStringFree(&name);
  }
  std::string tcl_library = mounted->root + "/tcl8.6";
  std::string tk_library = mounted->root + "/tk8.6";
  Tcl_SetVar2(interp, "tcl_library", nullptr, tcl_library.c_str(), TCL_GLOBAL_ONLY);
  Tcl_SetVar2(interp, "tk_library", nullptr, tk_library.c_str(), TCL_GLOBAL_ONLY);
  return true;
}

}  // namespace chazhao

// The window program's main calls Tcl_Init as on Linux; on Windows the link wraps that call
// (-Wl,--wrap=Tcl_Init, see src/app/CMakeLists.txt) so the embedded libraries are in place
// first.
extern "C" int __real_Tcl_Init(Tcl_Interp* interp);
extern "C" int __wrap_Tcl_Init(Tcl_Interp* interp) {
  if (!chazhao::install_script_library(interp)) return TCL_ERROR;
  return __real_Tcl_Init(interp);
}
