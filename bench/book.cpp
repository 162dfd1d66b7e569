#include "book.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "address_file.h"
#include "cp932.h"
#include "in_dir.h"

namespace {

// A piece of text in both forms, encoded once by the library's own encoder.
struct Piece {
  std::string utf8;
  std::string stored;
};

std::vector<Piece> Pieces(std::initializer_list<const char*> texts) {
  std::vector<Piece> pieces;
  for (const char* text : texts) {
    Cp932::Encoded encoded = Cp932::Encode(text);
    if (!encoded.valid_utf8 || !encoded.missing.empty()) {
      throw std::logic_error(std::string("not in code page 932: ") + text);
    }
    pieces.push_back({text, std::move(encoded.bytes)});
  }
  return pieces;
}

// One field being built in both forms.
struct Text {
  std::string utf8;
  std::string stored;

  void Add(const Piece& p) {
    utf8 += p.utf8;
    stored += p.stored;
  }
  void AddAscii(std::string_view s) {
    utf8 += s;
    stored += s;
  }
};

class Generator {
 public:
  Generator(std::size_t entries, bool romaji) : rng_(20261224), romaji_(romaji) {
    for (const auto* list : {&surname1_, &surname2_, &given1_, &given2_}) {
      name_space_ *= list->size();
    }
    // A third character of the given name only where the books need it, so that the smaller
    // books stay as they were.
    if (name_space_ < entries) {
      long_given_ = true;
      name_space_ *= given3_.size();
    }
    if (name_space_ < entries) throw std::logic_error("too few distinct names");
    if (surname1_romaji_.size() != surname1_.size() ||
        surname2_romaji_.size() != surname2_.size() || given1_romaji_.size() != given1_.size() ||
        given2_romaji_.size() != given2_.size() || given3_romaji_.size() != given3_.size()) {
      throw std::logic_error("a list of readings is not as long as its kanji");
    }
    // Any step coprime to the count visits every name once.
    step_ = 7919;
    while (std::gcd(step_, name_space_) != 1) ++step_;
  }

  // The name with the given index among all distinct names.
  Text Name(std::uint64_t index) const {
    std::uint64_t code = index * step_ % name_space_;
    Text t;
    if (romaji_) {
      // The same digits, each read out; the lists are as long as the kanji ones.
      for (const auto* list : {&surname1_romaji_, &surname2_romaji_}) {
        t.AddAscii(Digit(*list, code));
      }
      t.AddAscii(" ");
      for (const auto* list : {&given1_romaji_, &given2_romaji_}) t.AddAscii(Digit(*list, code));
      if (long_given_) t.AddAscii(Digit(given3_romaji_, code));
      return t;
    }
    t.Add(Digit(surname1_, code));
    t.Add(Digit(surname2_, code));
    t.Add(space_[0]);
    t.Add(Digit(given1_, code));
    t.Add(Digit(given2_, code));
    if (long_given_) t.Add(Digit(given3_, code));
    return t;
  }

  std::uint64_t Pick(std::uint64_t n) { return rng_() % n; }

  static std::string Number(std::uint64_t n) { return std::to_string(n); }

  std::string Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + Pick(10));
    return s;
  }

  Text PostalCode() {
    Text t;
    t.AddAscii(Digits(3));
    t.AddAscii("-");
    t.AddAscii(Digits(4));
    return t;
  }

  Text Phone() {
    Text t;
    t.AddAscii("0");
    if (Pick(2) == 0) {
      t.AddAscii(Number(7 + Pick(3)));
      t.AddAscii("0");
    } else {
      t.AddAscii(Number(1 + Pick(9)));
    }
    for (int i = 0; i < 2; ++i) {
      t.AddAscii("-");
      t.AddAscii(Digits(4));
    }
    return t;
  }

  // One line of an address, without a building.
  Piece Line() {
    Piece p;
    for (const auto* list : {&prefectures_, &cities_, &towns_}) {
      const Piece& part = Any(*list);
      p.utf8 += part.utf8;
      p.stored += part.stored;
    }
    return p;
  }

  Text Address() {
    Text t;
    t.Add(Any(prefectures_));
    t.Add(Any(cities_));
    t.Add(Any(towns_));
    const std::uint64_t style = Pick(10);
    if (style < 5) {
      t.AddAscii(Number(1 + Pick(9)));
      t.AddAscii("-");
      t.AddAscii(Number(1 + Pick(30)));
      t.AddAscii("-");
      t.AddAscii(Number(1 + Pick(20)));
    } else if (style < 8) {
      t.AddAscii(Number(1 + Pick(9)));
      t.Add(chome_[0]);
      t.AddAscii(Number(1 + Pick(30)));
      t.AddAscii("-");
      t.AddAscii(Number(1 + Pick(20)));
    } else {
      AddWide(t, 1 + Pick(30));
      t.Add(wide_digits_[10]);
      AddWide(t, 1 + Pick(20));
    }
    const std::uint64_t building = Pick(10);
    if (building == 0) {
      t.AddAscii("\r\n");
      t.Add(Any(buildings_));
      t.AddAscii(", ");
      t.AddAscii(Number(100 * (1 + Pick(9)) + 1 + Pick(9)));
      t.Add(room_[0]);
    } else if (building < 7) {
      t.Add(space_[0]);
      t.Add(Any(buildings_));
      t.AddAscii(Number(100 * (1 + Pick(9)) + 1 + Pick(9)));
    }
    return t;
  }

 private:
  template <typename T>
  static const T& Digit(const std::vector<T>& list, std::uint64_t& code) {
    const T& p = list[code % list.size()];
    code /= list.size();
    return p;
  }

  const Piece& Any(const std::vector<Piece>& list) { return list[Pick(list.size())]; }

  void AddWide(Text& t, std::uint64_t n) {
    for (char c : std::to_string(n)) t.Add(wide_digits_[c - '0']);
  }

  std::mt19937_64 rng_;
  std::uint64_t name_space_ = 1;
  std::uint64_t step_ = 1;
  bool long_given_ = false;
  bool romaji_;

  const std::vector<Piece> surname1_ =
      Pieces({"佐", "鈴", "高", "田", "伊", "渡", "山", "中", "小", "加", "吉", "松", "井", "木",
              "林", "斎", "清", "森", "池", "橋", "阿", "石", "前", "藤", "岡", "長", "村", "近",
              "坂", "遠", "青", "西", "福", "太", "原", "三", "竹", "金", "野", "大"});
  const std::vector<Piece> surname2_ =
      Pieces({"藤", "木", "橋", "中", "辺", "本", "村", "川", "野", "口", "井", "上", "林", "田",
              "山", "崎", "内", "島", "谷", "原", "沢", "宮", "岡", "部", "下", "森", "尾", "松",
              "浦", "永", "瀬", "池", "丸", "元", "倉", "城", "津", "畑", "屋", "水"});
  const std::vector<Piece> given1_ =
      Pieces({"太", "健", "翔", "大", "拓", "蓮", "悠", "陽", "美", "愛", "結", "花", "真", "優",
              "彩", "里", "奈", "千", "和", "智", "直", "浩", "誠", "修", "秀", "正", "恵", "由",
              "明", "春", "夏", "秋", "冬", "光", "雅", "康", "達", "幸", "晴", "理"});
  const std::vector<Piece> given2_ =
      Pieces({"郎", "太", "翔", "介", "斗", "人", "也", "輝", "子", "美", "香", "奈", "菜", "花",
              "衣", "乃", "咲", "希", "樹", "平", "彦", "志", "一", "二", "男", "夫", "雄", "恵",
              "代", "江", "絵", "紀", "実", "穂", "央", "佳", "音", "葉", "矢", "吾"});
  const std::vector<Piece> given3_ =
      Pieces({"之", "助", "吉", "丸", "造", "蔵", "衛", "門", "作", "治"});
  // Readings of the lists above, none twice in a list.
  const std::vector<std::string_view> surname1_romaji_ = {
      "Sa",    "Suzu",  "Taka", "Ta",   "I",    "Wata", "Yama", "Naka",  "Ko",   "Ka",
      "Yoshi", "Matsu", "Ii",   "Ki",   "Haya", "Sai",  "Kiyo", "Mori",  "Ike",  "Hashi",
      "A",     "Ishi",  "Mae",  "Fuji", "Oka",  "Naga", "Mura", "Chika", "Saka", "To",
      "Ao",    "Nishi", "Fuku", "Futo", "Hara", "Mi",   "Take", "Kane",  "No",   "O"};
  const std::vector<std::string_view> surname2_romaji_ = {
      "to",   "gi",   "bashi",   "naka", "be",    "moto",  "mura", "kawa",  "no",   "guchi",
      "i",    "ue",   "bayashi", "da",   "yama",  "saki",  "uchi", "shima", "tani", "hara",
      "sawa", "miya", "oka",     "bu",   "shita", "mori",  "o",    "matsu", "ura",  "naga",
      "se",   "ike",  "maru",    "gen",  "kura",  "shiro", "tsu",  "hata",  "ya",   "mizu"};
  const std::vector<std::string_view> given1_romaji_ = {
      "Ta",    "Ken",  "Sho",    "Dai",  "Taku", "Ren",  "Yu",    "Haru",  "Mi",   "Ai",
      "Yui",   "Hana", "Ma",     "Yuu",  "Aya",  "Sato", "Na",    "Chi",   "Kazu", "Tomo",
      "Nao",   "Hiro", "Makoto", "Osa",  "Hide", "Masa", "Kei",   "Yoshi", "Aki",  "Shun",
      "Natsu", "Shu",  "Fuyu",   "Hika", "Miya", "Yasu", "Tatsu", "Sachi", "Sei",  "Ri"};
  const std::vector<std::string_view> given2_romaji_ = {
      "ro",   "ta",   "sho",  "suke", "to",   "hito",  "ya",   "ki",   "ko", "mi",
      "ka",   "na",   "nae",  "ha",   "e",    "no",    "saki", "nozo", "ju", "hei",
      "hiko", "shi",  "ichi", "ji",   "o",    "fu",    "yu",   "megu", "yo", "kou",
      "eri",  "nori", "mino", "ho",   "hisa", "yoshi", "ne",   "ba",   "sa", "go"};
  const std::vector<std::string_view> given3_romaji_ = {"shi",  "suke", "kichi", "maru", "zo",
                                                        "kura", "e",    "mon",   "saku", "haru"};
  const std::vector<Piece> prefectures_ =
      Pieces({"東京都", "北海道", "大阪府", "京都府", "神奈川県", "愛知県", "埼玉県", "千葉県",
              "兵庫県", "福岡県", "静岡県", "茨城県", "広島県",   "宮城県", "新潟県", "長野県",
              "岐阜県", "群馬県", "栃木県", "岡山県", "熊本県",   "沖縄県"});
  const std::vector<Piece> cities_ =
      Pieces({"中央区",     "北区",         "港区",     "南区",           "西区",
              "東区",       "緑区",         "青葉区",   "横浜市中区",     "札幌市北区",
              "千代田区",   "新宿区",       "世田谷区", "名古屋市中村区", "さいたま市大宮区",
              "川崎市幸区", "福岡市博多区", "堺市堺区", "府中市",         "八王子市"});
  const std::vector<Piece> towns_ =
      Pieces({"本町",   "栄町",   "緑町",   "旭町", "幸町",     "錦町", "大手町",
              "丸の内", "桜木町", "若葉台", "東雲", "日の出町", "春日", "松が丘",
              "白金台", "梅田",   "天神",   "元町", "三条通",   "中島"});
  const std::vector<Piece> buildings_ =
      Pieces({"コーポ緑", "サンハイツ", "メゾン桜", "グランドパレス", "ハイツ青葉", "第二松本ビル",
              "パークサイド", "レジデンス本町", "ｻﾝﾗｲｽﾞ", "ヴィラ春日"});
  const std::vector<Piece> wide_digits_ =
      Pieces({"０", "１", "２", "３", "４", "５", "６", "７", "８", "９", "－"});
  const std::vector<Piece> space_ = Pieces({"　"});
  const std::vector<Piece> chome_ = Pieces({"丁目"});
  const std::vector<Piece> room_ = Pieces({"号室"});
};

std::string Stored(const std::array<Text, 4>& fields) {
  return AddressFile::StoredRecord(fields[0].stored, fields[1].stored, fields[2].stored,
                                   fields[3].stored);
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// How the entries differ from one shape to another.
struct Variant {
  bool romaji = false;
  // The middle entry's name nowhere after it: the last entry and any repeat of it get names of
  // their own, from the same draws.
  bool key_in_middle_only = false;
};

// Calls emit(index, fields) for each entry in order.
template <typename Emit>
void ForEachEntry(std::size_t entries, std::size_t long_address, Variant variant, Emit emit) {
  Generator gen(entries, variant.romaji);
  std::vector<std::uint32_t> name_of(entries);
  std::uint32_t distinct = 0;
  for (std::size_t i = 0; i < entries; ++i) {
    if (i == entries - 1 && entries > 1) {
      name_of[i] = variant.key_in_middle_only ? distinct++ : name_of[entries / 2];
    } else if (i != 0 && gen.Pick(50) == 0) {
      name_of[i] = name_of[gen.Pick(i)];
    } else {
      name_of[i] = distinct++;
    }
    if (variant.key_in_middle_only && i > entries / 2 && name_of[i] == name_of[entries / 2]) {
      name_of[i] = distinct++;
    }
    std::array<Text, 4> fields = {gen.Name(name_of[i]), gen.PostalCode(), gen.Phone(),
                                  gen.Address()};
    if (i == entries - 1) {
      while (fields[3].stored.size() < long_address) {
        fields[3].AddAscii("\r\n");
        fields[3].Add(gen.Line());
      }
    }
    emit(i, fields);
  }
}

// A cell's text as Calc writes it between quotes: a quote twice, a line break as LF.
std::string CellText(std::string_view stored) {
  std::string cell;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') continue;
    if (stored[i] == '"') cell += '"';
    cell += stored[i];
  }
  return cell;
}

// Quoted only when it must be.
void AddCell(std::string& line, std::string_view stored) {
  const std::string cell = CellText(stored);
  if (cell.find_first_of(",\"\r\n") == std::string::npos) {
    line += cell;
  } else {
    line += '"' + cell + '"';
  }
}

// A word in quotes after an address, which only a spreadsheet can save.
const std::string& Annex() {
  static const std::string annex = " \"" + Cp932::Encode("別館").bytes + "\"";
  return annex;
}

std::string SheetLine(std::size_t index, const std::array<Text, 4>& fields,
                      std::string_view row_end = "\n") {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) line += ',';
    AddCell(line, i == 3 && index % 64 == 63 ? fields[i].stored + Annex() : fields[i].stored);
  }
  line += row_end;
  return line;
}

// Every text cell quoted, empty ones too; a postal code without its dash is a number, bare.
std::string CalcLine(std::size_t index, const std::array<Text, 4>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) line += ',';
    std::string stored = fields[i].stored;
    if (i == 1 && index % 4 == 1) {
      stored.erase(stored.find('-'), 1);
      line += stored;
      continue;
    }
    if (i == 2 && index % 8 == 5) stored.clear();
    if (i == 3 && index % 8 == 7) stored += Annex();
    line += '"' + CellText(stored) + '"';
  }
  line += '\n';
  return line;
}

// Entry index of a book of the given size as the shape saves it.
std::string ShapedLine(Shape shape, std::size_t index, std::size_t entries,
                       const std::array<Text, 4>& fields) {
  switch (shape) {
    case Shape::kBulk:
    case Shape::kGrown:
      break;
    case Shape::kSheet:
    case Shape::kSheetRomaji:
      return SheetLine(index, fields);
    case Shape::kExcel:
      return SheetLine(index, fields, "\r\n");
    case Shape::kCalcDoubled:
      return CalcLine(index, fields);
    case Shape::kHalfSheet:
      if (index < entries / 2) return SheetLine(index, fields);
      break;
    case Shape::kHalfSheetOld:
      if (index <= entries / 2) return SheetLine(index, fields);
      break;
  }
  return Stored(fields);
}

// dir/data.csv, with no file there yet.
std::filesystem::path EmptyBookPath(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / AddressFile::kFileName;
  std::filesystem::remove(path);
  return path;
}

void Count(Book& book, const std::string& line) {
  book.largest_record = std::max(book.largest_record, line.size());
  book.bytes += line.size();
}

void CheckSize(const Book& book) {
  if (std::filesystem::file_size(book.dir / AddressFile::kFileName) != book.bytes) {
    throw std::logic_error("the saved book is not as long as its records");
  }
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The name the trap books are built around.
constexpr const char* kTrapName = "Yamada Taro";

// QIRO's own rows, every other one the key saved again.
std::string SavedOftenRow(std::size_t i) {
  std::string row = "\"";
  row += i % 2 == 0 ? std::string(kTrapName) : "Suzuki Ichiro" + std::to_string(i % 1000);
  return row + "\",\"100-0002\",\"03-2345-6789\",\"Osaka\"\r\n";
}

void WriteInChunks(std::ofstream& out, std::string& chunk, bool last) {
  if (!last && chunk.size() < (4u << 20)) return;
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  chunk.clear();
}

}  // namespace

const char* ShapeName(Shape shape) {
  switch (shape) {
    case Shape::kBulk:
      return "bulk";
    case Shape::kGrown:
      return "grown";
    case Shape::kSheet:
      return "sheet";
    case Shape::kExcel:
      return "excel";
    case Shape::kHalfSheet:
      return "half_sheet";
    case Shape::kCalcDoubled:
      return "calc_doubled";
    case Shape::kSheetRomaji:
      return "sheet_romaji";
    case Shape::kHalfSheetOld:
      return "half_sheet_old";
  }
  return "?";
}

Book WriteBook(const std::filesystem::path& dir, std::size_t entries, std::size_t long_address) {
  constexpr std::size_t kThroughAppend = 200;
  const std::filesystem::path path = EmptyBookPath(dir);

  Book book{dir, entries, 0, 0, {}};
  std::string expected;
  std::string chunk;
  std::ofstream out;
  InDir in_dir(dir);

  ForEachEntry(entries, long_address, {}, [&](std::size_t i, const std::array<Text, 4>& fields) {
    const std::string line = Stored(fields);
    Count(book, line);
    if (i == entries - 1) book.key = fields[0].utf8;

    if (i < kThroughAppend) {
      AddressFile::AppendRecord({fields[0].utf8, fields[1].utf8, fields[2].utf8, fields[3].utf8});
      expected += line;
      if (i + 1 == kThroughAppend || i + 1 == entries) {
        if (ReadAll(path) != expected) {
          throw std::logic_error("generated records differ from what AppendRecord writes");
        }
        out.open(path, std::ios::binary | std::ios::app);
      }
      return;
    }
    chunk += line;
    WriteInChunks(out, chunk, false);
  });
  if (!out.is_open()) out.open(path, std::ios::binary | std::ios::app);
  WriteInChunks(out, chunk, true);
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return book;
}

Book WriteBook(const std::filesystem::path& dir, std::size_t entries, Shape shape) {
  if (shape == Shape::kBulk) return WriteBook(dir, entries);
  const std::filesystem::path path = EmptyBookPath(dir);

  Book book{dir, entries, 0, 0, {}};
  std::string chunk;
  std::ofstream out;
  const bool written = shape != Shape::kGrown;
  if (written) out.open(path, std::ios::binary);
  InDir in_dir(dir);
  const Variant variant{shape == Shape::kSheetRomaji, shape == Shape::kHalfSheetOld};
  const std::size_t key_at = variant.key_in_middle_only ? entries / 2 : entries - 1;
  ForEachEntry(entries, 0, variant, [&](std::size_t i, const std::array<Text, 4>& fields) {
    const std::string line = ShapedLine(shape, i, entries, fields);
    Count(book, line);
    if (i == key_at) book.key = fields[0].utf8;
    if (shape == Shape::kGrown) {
      AddressFile::AppendRecord({fields[0].utf8, fields[1].utf8, fields[2].utf8, fields[3].utf8});
    } else {
      chunk += line;
      WriteInChunks(out, chunk, false);
    }
  });
  if (written) {
    WriteInChunks(out, chunk, true);
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
  CheckSize(book);
  return book;
}

const char* TrapName(Trap trap) {
  switch (trap) {
    case Trap::kAbsentAtBufferEnds:
      return "absent_at_buffer_ends";
    case Trap::kLikeKeyAtBufferEnds:
      return "like_key_at_buffer_ends";
    case Trap::kLongKeyOfLines:
      return "long_key_of_lines";
    case Trap::kCommaName:
      return "comma_name";
    case Trap::kBareAfterQuoted:
      return "bare_after_quoted";
    case Trap::kSavedOften:
      return "saved_often";
  }
  return "?";
}

Book WriteTrapBook(const std::filesystem::path& dir, std::uint64_t bytes, Trap trap) {
  constexpr std::size_t kBuffer = 256 * 1024;
  const std::filesystem::path path = EmptyBookPath(dir);
  const std::string name = kTrapName;
  const std::string row = name + ",100-0001,03-1234-5678,Tokyo Chiyoda 1-2-3\n";
  Book book{dir, 0, 0, 0, name};
  std::string text;
  if (trap == Trap::kCommaName || trap == Trap::kBareAfterQuoted) {
    const auto quoted = [](const std::string& text) {
      return "\"" + text + "\",\"100-0002\",\"03-2345-6789\",\"Osaka\"\r\n";
    };
    if (trap == Trap::kCommaName) book.key = "," + name;
    bool middle = false;
    for (std::size_t i = 0; text.size() < bytes; ++i) {
      text += quoted("Suzuki Ichiro" + std::to_string(i % 1000));
      if (trap == Trap::kBareAfterQuoted && !middle && text.size() >= bytes / 2) {
        text += quoted(name);
        middle = true;
      }
    }
    text += trap == Trap::kCommaName ? quoted(book.key) : name + ",1,,\r\n";
  } else if (trap == Trap::kSavedOften) {
    for (std::size_t i = 0; text.size() < bytes; ++i) text += SavedOftenRow(i);
  } else if (trap == Trap::kLongKeyOfLines) {
    book.key.clear();
    for (int i = 0; i < 1000; ++i) book.key += row;
    while (text.size() < bytes) text += row;
  } else {
    if (trap == Trap::kLikeKeyAtBufferEnds) text = "\"" + name + "\",\"1\",\"\",\"\"\r\n";
    // The line a buffer ends in starts this many bytes before its end, inside the name.
    constexpr std::size_t kInto = 4;
    const std::string at_end = trap == Trap::kLikeKeyAtBufferEnds
                                   ? "\"" + name + "z\",\"2\",\"\",\"\"\r\n"
                                   : name + "z,2,,\n";
    const std::size_t lead = trap == Trap::kLikeKeyAtBufferEnds ? 1 : 0;
    for (std::size_t end = kBuffer; text.size() < bytes; end += kBuffer) {
      const std::size_t start = end - kInto - lead;
      std::size_t i = 0;
      while (text.size() + 64 < start) {
        text += "Suzuki Ichiro" + std::to_string(i++ % 1000) + ",100-0002,03-2345-6789,Osaka\n";
      }
      // One row of the length that leaves the next line where it must start.
      const std::size_t fill = start - text.size();
      text += std::string(fill - 1, 'x') + "\n";
      text += at_end;
    }
  }
  if (trap == Trap::kAbsentAtBufferEnds) book.key = name + "!";
  WriteText(path, text);
  book.bytes = text.size();
  book.largest_record = text.size() > 0 ? row.size() : 0;
  return book;
}

Book WriteSavedOftenBook(const std::filesystem::path& dir, std::size_t rows) {
  const std::filesystem::path path = EmptyBookPath(dir);
  Book book{dir, rows, 0, 0, kTrapName};
  std::string text;
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string row = SavedOftenRow(i);
    book.largest_record = std::max(book.largest_record, row.size());
    text += row;
  }
  WriteText(path, text);
  book.bytes = text.size();
  return book;
}

std::optional<Book> KeptBook(const std::filesystem::path& dir) {
  std::ifstream in(dir / "book.txt");
  int version = 0;
  Book book{dir, 0, 0, 0, {}};
  if (!(in >> version >> book.entries >> book.bytes >> book.largest_record) ||
      version != kGeneratorVersion) {
    return std::nullopt;
  }
  in >> std::ws;
  if (!std::getline(in, book.key)) return std::nullopt;
  std::error_code error;
  if (std::filesystem::file_size(dir / AddressFile::kFileName, error) != book.bytes || error) {
    return std::nullopt;
  }
  return book;
}

void KeepBook(const Book& book) {
  std::ofstream out(book.dir / "book.txt");
  out << kGeneratorVersion << ' ' << book.entries << ' ' << book.bytes << ' ' << book.largest_record
      << '\n'
      << book.key << '\n';
  out.close();
  if (!out) throw std::runtime_error("cannot write " + (book.dir / "book.txt").string());
}
