/*
 * Turns mpv's error codes, and the program's result codes that carry them, into Japanese texts for
 * the interface. ResultText first unpacks an mpv code with MpvErrorOf. Failing that, it gives
 * kNoWindow its own text and shows any other code in hex.
 */
#include "platform/linux/mpv/mpv_result.h"

#include <mpv/client.h>

#include <cstdio>

namespace deskloop::linux_platform {

std::string MpvErrorText(int error) {
  // The interface is Japanese: mpv's own texts are English, so each code has
  // its text here, and the code itself says which one mpv gave.
  const char* text = "不明なエラーです";
  // Any code not listed here, including success codes, keeps the unknown-error text.
  switch (error) {
    case MPV_ERROR_EVENT_QUEUE_FULL: text = "イベントの待ち行列があふれました"; break;
    case MPV_ERROR_NOMEM: text = "メモリを確保できません"; break;
    case MPV_ERROR_UNINITIALIZED: text = "プレーヤーが初期化されていません"; break;
    case MPV_ERROR_INVALID_PARAMETER: text = "パラメーターが正しくありません"; break;
    case MPV_ERROR_OPTION_NOT_FOUND: text = "オプションが見つかりません"; break;
    case MPV_ERROR_OPTION_FORMAT: text = "オプションの形式が正しくありません"; break;
    case MPV_ERROR_OPTION_ERROR: text = "オプションを設定できません"; break;
    case MPV_ERROR_PROPERTY_NOT_FOUND: text = "プロパティが見つかりません"; break;
    case MPV_ERROR_PROPERTY_FORMAT: text = "プロパティの形式が正しくありません"; break;
    case MPV_ERROR_PROPERTY_UNAVAILABLE: text = "プロパティは現在使用できません"; break;
    case MPV_ERROR_PROPERTY_ERROR: text = "プロパティにアクセスできません"; break;
    case MPV_ERROR_COMMAND: text = "コマンドを実行できません"; break;
    case MPV_ERROR_LOADING_FAILED: text = "ファイルを読み込めません"; break;
    case MPV_ERROR_AO_INIT_FAILED: text = "音声出力を初期化できません"; break;
    case MPV_ERROR_VO_INIT_FAILED: text = "映像出力を初期化できません"; break;
    case MPV_ERROR_NOTHING_TO_PLAY: text = "再生できる音声も映像もありません"; break;
    case MPV_ERROR_UNKNOWN_FORMAT: text = "ファイルの形式を認識できません"; break;
    case MPV_ERROR_UNSUPPORTED: text = "サポートされていません"; break;
    case MPV_ERROR_NOT_IMPLEMENTED: text = "この操作は実装されていません"; break;
    case MPV_ERROR_GENERIC: text = "エラーが発生しました"; break;
    default: break;
  }
  // The raw code is appended, so MPV_ERROR_PROPERTY_NOT_FOUND (-8) ends in " (mpv -8)".
  return std::string(text) + " (mpv " + std::to_string(error) + ")";
}

std::string ResultText(HResult code) {
  // MpvErrorOf answers 0 for any code outside the mpv range, so this branch is taken only for a
  // packed mpv error.
  if (const int e = MpvErrorOf(code)) return MpvErrorText(e);
  if (code == kNoWindow) return "プレーヤーのウィンドウがまだありません";
  char text[32];
  // The prefix takes 10 bytes in UTF-8; with eight hex digits and the terminator, the text fits
  // the 32 bytes.
  std::snprintf(text, sizeof text, "エラー %08X", static_cast<unsigned>(code));
  return text;
}

}  // namespace deskloop::linux_platform
