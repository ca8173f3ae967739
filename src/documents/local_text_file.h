#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/async/async_result.h"

namespace varnex {

// A local file's bytes, read whole in binary mode. Fails with "Can't open file " and the
// quoted path when it cannot be opened, and without waiting with the quoted path and " is not
// a regular file" for a named pipe, a device or a folder.
async::async_result<std::vector<std::byte>> read_local_file(const std::filesystem::path& path);

// The bytes of a text file as the editor takes them: a carriage return that no line feed
// follows (the line break of old Mac files) becomes a line feed, so that it ends a line as a
// carriage return and line feed pair does.
async::async_result<std::vector<std::byte>> read_local_text_file(const std::filesystem::path& path);

// The mark that some editors put at the start of a UTF-8 file: the file's encoding mark, not
// part of its text.
inline constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

// Takes the byte-order mark off the start of the bytes; true when they had one.
bool take_byte_order_mark(std::vector<std::byte>& bytes);

// Replaces the file's content with the bytes so that a failure at any point leaves the old
// file whole: the bytes go to a temporary file in the same folder, which is flushed to disk
// and then renamed over the file. The file keeps its owner, group and (where the file system
// has them) permission bits; a symbolic link is followed, so the file it points to is replaced
// and the link stays, unless another user planted it in a shared sticky folder (refused, as
// the system refuses to follow such a link). Where a replacement could not stay the same file
// (other hard links, an owner that cannot be kept, a folder that takes no new file) the file is
// written in place instead. A file that may not be written stays as it is; a named pipe or a device
// is refused with the path and " is not a regular file" before anything is written; an empty path
// is refused.
async::async_result<bool> write_local_file(const std::filesystem::path& path,
                                           std::string_view bytes);

// The path in UTF-8 between double quotes, with a backslash before every double quote and
// every backslash inside.
std::string quoted_path(const std::filesystem::path& path);

}  // namespace varnex
