/*
 * Turns an errno value, or the program's own NotRegularFile reason, into one short sentence for
 * the user; several errno values share a sentence.
 */
#include "platform/messages.h"

#include <cerrno>
#include <cstring>

namespace tesvon::platform {

std::string DescribeError(int error) {
  switch (error) {
    case ENOENT:
      return "ファイルまたはフォルダが見つかりません。";
    case EACCES:
    case EPERM:
      return "アクセスが拒否されました。";
    case EISDIR:
      return "指定した名前はフォルダです。";
    case ENOTDIR:
      return "パスの途中がフォルダではありません。";
    case EROFS:
      return "読み取り専用の場所です。";
    case ENOSPC:
#ifdef EDQUOT  // no disk quotas in Windows' C library
    case EDQUOT:
#endif
      return "ディスクの空き容量が足りません。";
    case EIO:
      return "入出力エラーが発生しました。";
    case ENAMETOOLONG:
      return "ファイル名が長すぎます。";
    case ENOMEM:
      return "メモリが足りません。";
    case NotRegularFile:
      return "通常のファイルではありません（パイプやデバイスは読み込めません）。";
    // Any other value, such as EINVAL, gets a general sentence with the C library's strerror text
    // in parentheses.
    default:
      return std::string("エラーが発生しました（") + std::strerror(error) + "）。";
  }
}

}  // namespace tesvon::platform
