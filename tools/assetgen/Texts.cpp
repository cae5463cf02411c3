/*
 * Holds the interface texts as one in-memory table, a row per key and a column per language, and
 * serialises it in two formats. languageCsv() writes the whole table, while stringTables() copies
 * single columns into key/value lists that stringTableFile() turns into text, so a new row reaches
 * both outputs. The tables are function-local statics, built on first call and returned by
 * reference. Separate helpers supply the configured credit texts and the letters of two scripts.
 */
#include "tools/assetgen/Texts.h"

#include "engine/base/Utf8.h"

#include "content_settings.h"

namespace assetgen {

const std::vector<TextRow>& languageTable() {
  // Columns follow the index order of kLanguages: 0 traditional Chinese, 1 English, 2 Japanese, 3
  // Korean, 4 Thai, 5 Vietnamese. Give every row a text for each column: a shorter row still
  // compiles, but leaves null pointers that the writers below would turn into std::string.
  static const std::vector<TextRow> rows = {
      {"FontName", {kLanguages[0].font, kLanguages[1].font, kLanguages[2].font, kLanguages[3].font,
                    kLanguages[4].font, kLanguages[5].font}},
      {"txtModeX", {"字母按鍵", "ABXY Mode", "ABXYモード", "ABXY 모드", "โหมด ABXY", "Chế độ ABXY"}},
      {"txtModeP", {"圖形按鍵", "Shape Mode", "記号モード", "도형 모드", "โหมดรูปทรง", "Chế độ hình"}},
      {"Credit", {"製作團隊", "Credits", "クレジット", "크레딧", "เครดิต", "Tác giả"}},
      {"txtOk", {"確定", "OK", "OK", "확인", "ตกลง", "OK"}},
      {"txtMoreGame", {"更多遊戲", "More Games", "他のゲーム", "다른 게임", "เกมอื่น", "Trò chơi khác"}},
      {"txtReplay", {"再玩一次", "Replay", "もう一度", "다시 하기", "เล่นอีกครั้ง", "Chơi lại"}},
      {"txtPickLevel", {"選擇關卡", "Pick a Level", "レベル選択", "레벨 선택", "เลือกด่าน", "Chọn màn"}},
      {"txtLevel", {"第 %d 關", "Level %d", "レベル %d", "레벨 %d", "ด่าน %d", "Màn %d"}},
      {"txtBack", {"返回", "Back", "戻る", "뒤로", "กลับ", "Quay lại"}},
      {"txtPickChr", {"選擇角色", "Pick a Fighter", "キャラ選択", "캐릭터 선택", "เลือกตัวละคร", "Chọn nhân vật"}},
      {"btn_ok", {"確定", "OK", "OK", "확인", "ตกลง", "OK"}},
      {"btn_cancel", {"取消", "Cancel", "キャンセル", "취소", "ยกเลิก", "Hủy"}},
      {"txtPaused", {"暫停", "Paused", "一時停止", "일시 정지", "หยุดชั่วคราว", "Tạm dừng"}},
      {"txtResume", {"繼續", "Resume", "再開", "계속", "เล่นต่อ", "Tiếp tục"}},
      {"txtLeaveRun", {"離開本局", "Leave the Run", "プレイをやめる", "판 나가기", "ออกจากรอบนี้", "Rời lượt chơi"}},
      {"txtMusic", {"音樂 %d", "Music %d", "音楽 %d", "음악 %d", "เพลง %d", "Nhạc %d"}},
      {"txtEffects", {"音效 %d", "Effects %d", "効果音 %d", "효과음 %d", "เสียงประกอบ %d", "Hiệu ứng %d"}},
      {"txtFlashOn", {"減少閃爍：開", "Reduce Flashing: On", "点滅を抑える：オン", "깜빡임 줄이기: 켬", "ลดแสงกะพริบ: เปิด", "Giảm nhấp nháy: Bật"}},
      {"txtFlashOff", {"減少閃爍：關", "Reduce Flashing: Off", "点滅を抑える：オフ", "깜빡임 줄이기: 끔", "ลดแสงกะพริบ: ปิด", "Giảm nhấp nháy: Tắt"}},
      {"txtQuit", {"結束遊戲", "Quit Game", "ゲーム終了", "게임 종료", "ออกจากเกม", "Thoát trò chơi"}},
      {"txtHighScores", {"最高分", "High Scores", "ハイスコア", "최고 점수", "คะแนนสูงสุด", "Điểm cao"}},
  };
  return rows;
}

// Returns an empty string when the table has no such key.
std::string tableFont(const StringTable& table) {
  for (const auto& [key, value] : table.entries)
    if (std::string(key) == "FontName") return value;
  return "";
}

std::string vietnameseAlphabet() {
  // Base letters with every tone mark (grave, hook, tilde, acute, dot below), in both cases.
  return "AĂÂBCDĐEÊGHIKLMNOÔƠPQRSTUƯVXY aăâbcdđeêghiklmnoôơpqrstuưvxy "
         "ÀẢÃÁẠẰẲẴẮẶẦẨẪẤẬÈẺẼÉẸỀỂỄẾỆÌỈĨÍỊÒỎÕÓỌỒỔỖỐỘỜỞỠỚỢÙỦŨÚỤỪỬỮỨỰỲỶỸÝỴ "
         "àảãáạằẳẵắặầẩẫấậèẻẽéẹềểễếệìỉĩíịòỏõóọồổỗốộờởỡớợùủũúụừửữứựỳỷỹýỵ";
}

std::string thaiAlphabet() {
  std::string out;
  // Covers 91 code points less the four skipped ones, U+0E3B to U+0E3E, which gives 87 characters.
  for (char32_t cp = 0x0e01; cp <= 0x0e5b; ++cp) {
    if (cp > 0x0e3a && cp < 0x0e3f) continue;  // unassigned
    engine::utf8::append(out, cp);
  }
  return out;
}

namespace {

// A string table copied from the language table's column `column`, with per-key overrides.
StringTable fromColumn(const char* code, int column,
                       std::vector<std::pair<const char*, const char*>> overrides = {}) {
  // Entries keep the pointers, not copies, so overrides must be string literals or otherwise
  // outlive the table.
  StringTable t{code, {}};
  for (const TextRow& row : languageTable()) {
    const char* text = row.text[column];
    // Overrides only replace texts of keys the language table has; an unknown key is ignored, and
    // the last of two duplicates wins.
    for (const auto& o : overrides)
      if (std::string(o.first) == row.key) text = o.second;
    t.entries.emplace_back(row.key, text);
  }
  return t;
}

// Quotes a cell only if it holds a comma or a quote, doubling inner quotes: a"b becomes "a""b".
// Working bytewise suits UTF-8, whose multi-byte characters never contain those ASCII bytes.
std::string csvCell(const std::string& s) {
  bool quote = s.find_first_of(",\"") != std::string::npos;
  if (!quote) return s;
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

const std::vector<StringTable>& stringTables() {
  // Simplified Chinese has no column of its own; the traditional font carries its glyphs too.
  static const std::vector<StringTable> tables = {
      fromColumn("EN", 1),
      fromColumn("SC", 0,
                 {{"txtModeX", "字母按键"}, {"txtModeP", "图形按键"}, {"Credit", "制作团队"}, {"txtMoreGame", "更多游戏"},
                  {"txtPickLevel", "选择关卡"}, {"txtLevel", "第 %d 关"}, {"txtPickChr", "选择角色"}}),
      fromColumn("TC", 0),
      fromColumn("JP", 2),
  };
  return tables;
}

std::string languageCsv() {
  std::string out = "Key";
  // With six languages this line reads Key,0,1,2,3,4,5.
  for (int i = 0; i < kLanguageCount; ++i) out += "," + std::to_string(i);
  out += "\nKey";
  for (const Language& language : kLanguages) out += std::string(",") + language.langKey;
  out += "\n";
  for (const TextRow& row : languageTable()) {
    out += csvCell(row.key);
    for (const char* text : row.text) out += "," + csvCell(text);
    out += "\n";
  }
  return out;
}

std::string stringTableFile(const StringTable& table) {
  std::string out = std::string("; Tavomi strings, ") + table.code + "\n";
  // Values go out verbatim, without the quoting the CSV applies.
  for (const auto& [key, value] : table.entries) out += std::string(key) + "=" + value + "\n";
  return out;
}

std::vector<std::string> creditTexts() {
  // Both settings expand to list initialisers; the text roll comes first, then the credit lines.
  std::vector<std::string> out = TAVOMI_CONTENT_TEXTROLLS;
  std::vector<std::string> credits = TAVOMI_CONTENT_CREDIT_LINES;
  out.insert(out.end(), credits.begin(), credits.end());
  return out;
}

}  // namespace assetgen
