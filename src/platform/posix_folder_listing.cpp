/*
 * Opens folders as descriptors and reads their entries in bulk, packing the names into one string
 * with small records that point into it. A walk starts with open_folder, goes down with
 * open_folder_inside relative to the parent's descriptor, and calls list_folder on what it opened.
 * Both ways of opening end in adopt, which also records device and inode; the device later serves
 * to tell devtmpfs from tmpfs. When an open or a listing fails the cause stays in errno, so
 * last_folder_error has to be called before anything else can change it.
 */
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/folder_listing.h"
#include "platform/path_text.h"

namespace chazhao {

namespace {

// A few thousand entries of an ordinary folder.
constexpr std::size_t system_buffer_bytes = 256 * 1024;

constexpr int folder_open_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Takes ownership of the descriptor, also when it then fails. A negative one is a failed open,
// whose errno is left untouched for last_folder_error.
std::optional<OpenFolder> adopt(int descriptor) {
  if (descriptor < 0) return std::nullopt;
  OpenFolder folder;
  folder.descriptor = descriptor;
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) return std::nullopt;  // folder's destructor closes it
  folder.identity = {static_cast<std::uint64_t>(info.st_dev),
                     static_cast<std::uint64_t>(info.st_ino)};
  return folder;
}

// The kind of an entry whose d_type said nothing, or said "link": links are followed, and a
// link whose target is missing or unreadable is a file.
EntryKind kind_by_stat(int parent, const char* name, unsigned char type) {
  struct stat info {};
  // DT_UNKNOWN comes from file systems that don't store the type. The entry itself is looked at
  // first, without following, so that a real folder is not mistaken for a link to one; only a link
  // goes on to the second stat.
  if (type == DT_UNKNOWN) {
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::file;
    if (S_ISDIR(info.st_mode)) return EntryKind::folder;
    if (!S_ISLNK(info.st_mode)) return EntryKind::file;
  }
  if (::fstatat(parent, name, &info, 0) != 0) return EntryKind::file;
  return S_ISDIR(info.st_mode) ? EntryKind::link_to_folder : EntryKind::file;
}

// Records hold an offset and a length, not a pointer, because the string moves as it grows. With
// "ab" already stored, adding "src" gives offset 2 and length 3. The length is measured after
// appending, since a mapped name can be longer than its raw bytes.
void append_entry(FolderListing& out, std::string_view raw_name, EntryKind kind) {
  const std::size_t offset = out.names.size();
  // Most names need no mapping; copying them straight saves a string per entry.
  if (name_needs_no_mapping(raw_name)) {
    out.names.append(raw_name);
  } else {
    out.names += name_from_bytes(raw_name);
  }
  out.entries.push_back({static_cast<std::uint32_t>(offset),
                         static_cast<std::uint32_t>(out.names.size() - offset), kind});
}

// Magic numbers of the kernel's own file systems; configfs, mqueue and fusectl are
// spelled out because linux/magic.h does not name them.
constexpr std::array<unsigned long, 17> pseudo_magic = {PROC_SUPER_MAGIC,
                                                        SYSFS_MAGIC,
                                                        DEVPTS_SUPER_MAGIC,
                                                        CGROUP_SUPER_MAGIC,
                                                        CGROUP2_SUPER_MAGIC,
                                                        TRACEFS_MAGIC,
                                                        DEBUGFS_MAGIC,
                                                        SECURITYFS_MAGIC,
                                                        PSTOREFS_MAGIC,
                                                        BPF_FS_MAGIC,
                                                        0x62656570 /* configfs */,
                                                        0x19800202 /* mqueue */,
                                                        HUGETLBFS_MAGIC,
                                                        0x65735543 /* fusectl */,
                                                        AUTOFS_SUPER_MAGIC,
                                                        BINFMTFS_MAGIC,
                                                        EFIVARFS_MAGIC};

// Whether /proc/self/mountinfo lists a devtmpfs mount on this device.
bool is_devtmpfs_mount(std::uint64_t device) {
  std::FILE* table = std::fopen("/proc/self/mountinfo", "re");
  if (table == nullptr) return false;
  bool found = false;
  char line[4096];
  while (!found && std::fgets(line, sizeof line, table) != nullptr) {
    unsigned major_number = 0;
    unsigned minor_number = 0;
    // In "36 35 0:6 / /dev rw shared:2 - devtmpfs udev rw" the first two numbers are skipped and
    // 0:6 is the device.
    if (std::sscanf(line, "%*u %*u %u:%u", &major_number, &minor_number) != 2) continue;
    const char* fields_end = std::strstr(line, " - ");
    // The number of optional fields before " - " varies, so the type is found from that separator
    // and not by counting. The space after "devtmpfs" makes the whole word match.
    if (fields_end == nullptr || std::strncmp(fields_end + 3, "devtmpfs ", 9) != 0) continue;
    found = ::makedev(major_number, minor_number) == device;
  }
  std::fclose(table);
  return found;
}

}  // namespace

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : descriptor(other.descriptor), identity(other.identity) {
  // The source gives up the descriptor, or both destructors would close it.
  other.descriptor = -1;
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  // Without this test a self-move would close the descriptor it is meant to keep.
  if (this != &other) {
    close();
    descriptor = other.descriptor;
    identity = other.identity;
    other.descriptor = -1;
  }
  return *this;
}

OpenFolder::~OpenFolder() {
  close();
}

void OpenFolder::close() {
  if (descriptor >= 0) ::close(descriptor);
  // Makes a second close harmless, so that the destructor may follow an explicit call.
  descriptor = -1;
}

std::optional<OpenFolder> open_folder(const std::filesystem::path& path) {
  return adopt(::open(path.c_str(), folder_open_flags));
}

std::optional<OpenFolder> open_folder_inside(const OpenFolder& parent, std::string_view name) {
  const std::string raw = bytes_from_name(name);
  // With O_NOFOLLOW the open fails if the name is a link, even one put there after the parent was
  // listed. open_folder, by contrast, follows links.
  return adopt(::openat(parent.descriptor, raw.c_str(), folder_open_flags | O_NOFOLLOW));
}

std::error_code last_folder_error() {
  return {errno, std::generic_category()};
}

bool list_folder(const OpenFolder& folder, FolderListing& out) {
  out.names.clear();
  out.entries.clear();
  // getdents64 goes on from the descriptor's position, so without the rewind a second listing of
  // the same folder would come out empty.
  if (::lseek(folder.descriptor, 0, SEEK_SET) != 0) return false;
  std::vector<char>& buffer = out.system_buffer;
  // The buffer stays in `out`, so a caller that reuses the listing allocates it once.
  if (buffer.empty()) buffer.resize(system_buffer_bytes);
  for (;;) {
    const ssize_t got = ::getdents64(folder.descriptor, buffer.data(), buffer.size());
    // `out` may already hold part of the entries here; they are not a full listing.
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t pos = 0; pos < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + pos);
      // Records vary in length. The step comes before the `continue` below, which would otherwise
      // loop on the same entry forever.
      pos += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      EntryKind kind = EntryKind::file;
      if (entry->d_type == DT_DIR) {
        kind = EntryKind::folder;
      } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
        // Only these two types cost extra system calls; for the others d_type is enough.
        kind = kind_by_stat(folder.descriptor, name, entry->d_type);
      }
      append_entry(out, std::string_view(name, std::strlen(name)), kind);
    }
  }
}

bool is_kernel_pseudo_file_system(const OpenFolder& folder) {
  struct statfs info {};
  // A folder that can't be queried counts as an ordinary one.
  if (::fstatfs(folder.descriptor, &info) != 0) return false;
  const auto type = static_cast<unsigned long>(info.f_type);
  if (std::find(pseudo_magic.begin(), pseudo_magic.end(), type) != pseudo_magic.end()) return true;
  // devtmpfs reports the magic of tmpfs, which also holds ordinary files (/tmp, /run): only
  // the mount table tells them apart.
  return type == TMPFS_MAGIC && is_devtmpfs_mount(folder.identity.device);
}

}  // namespace chazhao
