/*
 * Turns errno values into FsError and gives each FsError a reason to show, in English as a phrase
 * and in Russian as full sentences. FsErrorFromErrno takes the path the failing call acted on so
 * that ENOSPC can be told apart: InodesUsedUp asks statvfs of that path, or of its folder, whether
 * the inodes rather than the bytes ran out. Both reason functions break out of their switch for
 * Other, so Other shares the text after the switch.
 */
#include "common/fs_error.h"

#include <sys/statvfs.h>

#include <cerrno>

namespace pvx {

namespace {

// ENOSPC says only that something ran out: a file system whose inodes are all in use refuses a
// new file although it has space left.
bool InodesUsedUp(const std::filesystem::path& where) {
  struct statvfs fs {};
  // When the path itself cannot be inspected, as for a file not yet made, its folder is asked
  // instead. A bare name such as "a.txt" has an empty parent and is looked up in ".". If both
  // fail, the error counts as NoSpace.
  if (::statvfs(where.c_str(), &fs) != 0) {
    const std::filesystem::path parent = where.parent_path();
    if (::statvfs(parent.empty() ? "." : parent.c_str(), &fs) != 0) return false;
  }
  // Some file systems have no inode table at all and report zero inodes.
  return fs.f_files > 0 && fs.f_ffree == 0;
}

}  // namespace

FsError FsErrorFromErrno(int error, const std::filesystem::path& where) {
  switch (error) {
    // Passing the errno of a call that did not fail gives None.
    case 0:
      return FsError::None;
    case ENOENT:
      return FsError::FileNotFound;
    case EEXIST:
    case ENOTEMPTY:  // a folder renamed onto a folder that holds files
      return FsError::FolderExists;
    case ENOSPC:
      // The inode probe is made only when there is a path; an empty `where` always turns ENOSPC
      // into NoSpace.
      return !where.empty() && InodesUsedUp(where) ? FsError::NoInodes : FsError::NoSpace;
    // A disk quota and the file size limit are reported as lack of space too, as the reason text
    // says.
    case EDQUOT:
    case EFBIG:
      return FsError::NoSpace;
    case ENAMETOOLONG:
      return FsError::NameTooLong;
    case ENOTDIR:
      return FsError::NotAFolder;
    // A read-only file system (EROFS) is reported as missing permission, together with EACCES and
    // EPERM.
    case EACCES:
    case EPERM:
    case EROFS:
      return FsError::NoPermission;
    case ENOMEM:
      return FsError::OutOfMemory;
    // Every errno not listed here, such as an I/O error, becomes Other.
    default:
      return FsError::Other;
  }
}

// The English reasons are lower-case phrases with no final stop, unlike the Russian ones.
std::string_view FsErrorReason(FsError e) {
  switch (e) {
    case FsError::None:
      return "no failure";
    case FsError::FileNotFound:
      return "no such file or folder";
    case FsError::FolderExists:
      return "it exists already";
    case FsError::NoSpace:
      return "no space left on the device (or the file size limit is reached)";
    case FsError::NoInodes:
      return "no inodes left on the file system (it can hold no further file)";
    case FsError::NameTooLong:
      return "the name is too long for the file system";
    case FsError::NotAFolder:
      return "a part of the path is not a folder";
    case FsError::NoPermission:
      return "permission denied (or the file is read-only, or another user's)";
    case FsError::Locked:
      return "locked by another run that is writing it; try again when it has finished";
    case FsError::TooLarge:
      return "it is a pipe or a device that gives more than the most that is read from one";
    case FsError::OutOfMemory:
      return "not enough memory";
    case FsError::NotText:
      return "not a text file";
    case FsError::ForeignRecord:
      return "it held a change record that this program did not make; the record was not "
             "followed but set aside as .pvx-commit-*.refused, and the base is left as it is";
    case FsError::PendingChange:
      return "a change that was interrupted after it was made is pending, and the folder cannot "
             "be written to finish it (a read-only medium?)";
    case FsError::NoLocking:
      return "the file system cannot lock the folder (a network file system without locks?)";
    case FsError::Other:
      break;
  }
  // This text is returned for Other and for any value outside the listed enumerators, which the
  // switch does not match.
  return "an input/output error, or not a regular file";
}

// The Russian counterparts of FsErrorReason, case for case, each one a full sentence ending with a
// stop.
std::string_view FsErrorReasonRussian(FsError e) {
  switch (e) {
    case FsError::None:
      return "Ошибки нет.";
    case FsError::FileNotFound:
      return "Файл или папка не найдены.";
    case FsError::FolderExists:
      return "Файл или папка с таким именем уже существуют.";
    case FsError::NoSpace:
      return "На диске нет свободного места (или превышен допустимый размер файла).";
    case FsError::NoInodes:
      return "Файловая система не может вместить больше ни одного файла (закончились "
             "индексные дескрипторы).";
    case FsError::NameTooLong:
      return "Слишком длинное имя файла или папки.";
    case FsError::NotAFolder:
      return "Часть пути не является папкой.";
    case FsError::NoPermission:
      return "Нет прав доступа (или файл только для чтения, или принадлежит другому "
             "пользователю).";
    case FsError::Locked:
      return "База сейчас записывается другой программой (другим окном Parlovex или "
             "parlovex-import). Повторите, когда она закончит.";
    case FsError::TooLarge:
      return "Файл слишком велик: из канала или устройства читается не более 1 ГБ.";
    case FsError::OutOfMemory:
      return "Не хватило памяти.";
    case FsError::NotText:
      return "Это не текстовый файл (а программа, архив, картинка или другие данные).";
    case FsError::ForeignRecord:
      return "В папке была запись о незавершённом изменении, сделанная не этой программой. "
             "Она не выполнена, а отложена под именем .pvx-commit-*.refused; база оставлена "
             "как есть.";
    case FsError::PendingChange:
      return "Изменение базы было прервано после того, как оно было сделано, и ждёт "
             "завершения, а в папку нельзя записать (носитель только для чтения?).";
    case FsError::NoLocking:
      return "Файловая система не умеет блокировать папку (сетевая файловая система без "
             "блокировок?).";
    case FsError::Other:
      break;
  }
  // The shared text for Other and for any unlisted value, as in FsErrorReason.
  return "Ошибка ввода-вывода, или это не обычный файл.";
}

}  // namespace pvx
