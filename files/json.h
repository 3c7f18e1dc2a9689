// The application's own JSON: one value type holding a whole document, a recursive-descent reader,
// accessors that read with a caller-given default, and the three writing helpers.
// There is no serializer: every file is hand-built text in a fixed key order (scenario, session and
// runs files), quoted with AppendJsonString and numbers written with AppendJsonNumber.
//
// Reading pattern: ParseJson the whole text into a fresh value, check the root's type, then for each
// wanted member JsonFindMember + an accessor with that member's own default. A missing member and a
// member of another type give the same result; no accessor converts between kinds. The scenario and
// session readers tell the two apart through files/json_member.h, which refuses a mistyped member.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace tavrin::files {

// Deepest nesting of arrays and objects the reader accepts; keeps its recursion far from the stack's end.
constexpr int kJsonMaxDepth = 256;

enum JsonType : int32_t {
    JsonType_Null = 0,
    JsonType_Boolean = 1,
    JsonType_Number = 2,
    JsonType_String = 3,
    JsonType_Array = 4,
    JsonType_Object = 5,
};

struct JsonMember;

// The children of an array or an object: exactly as many as the text holds, in one block whose
// count sits at its head, so an empty list is one null pointer and a full one has no spare room.
// A vector in its place (24 bytes and up to half its room spare, twice) made a 16 MiB file of empty
// arrays take 830 MB. Copying copies the elements; only the reader sizes a list.
template <typename T>
class JsonList {
public:
    JsonList() = default;
    ~JsonList() { Release(); }
    JsonList(const JsonList& other) { CopyFrom(other); }
    JsonList(JsonList&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    JsonList& operator=(const JsonList& other) {
        if (this != &other) {
            JsonList copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    JsonList& operator=(JsonList&& other) noexcept {
        if (this != &other) {
            Release();
            block_ = other.block_;
            other.block_ = nullptr;
        }
        return *this;
    }

    size_t size() const { return block_ ? block_->count : 0; }
    bool empty() const { return size() == 0; }
    T* begin() { return Items(); }
    T* end() { return Items() + size(); }
    const T* begin() const { return Items(); }
    const T* end() const { return Items() + size(); }
    T& operator[](size_t index) { return Items()[index]; }
    const T& operator[](size_t index) const { return Items()[index]; }

    // Replaces the list with `count` default values (the reader fills them in place).
    void Resize(size_t count) {
        Release();
        if (count == 0) return;
        void* memory = ::operator new(sizeof(Block) + count * sizeof(T));
        block_ = new (memory) Block{0};
        for (T* item = Items(); block_->count < count; ++block_->count) new (item + block_->count) T();
    }

private:
    struct alignas(T) Block {
        size_t count;
    };
    T* Items() const { return block_ ? reinterpret_cast<T*>(block_ + 1) : nullptr; }
    void Release() {
        if (!block_) return;
        for (size_t i = block_->count; i > 0; --i) Items()[i - 1].~T();
        block_->~Block();
        ::operator delete(block_);
        block_ = nullptr;
    }
    void CopyFrom(const JsonList& other) {
        Resize(other.size());
        for (size_t i = 0; i < other.size(); ++i) (*this)[i] = other[i];
    }

    Block* block_ = nullptr;
};

// One JSON value; only the field of its type is meaningful. Owns its children: copying copies the tree.
struct JsonValue {
    JsonType type = JsonType_Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;                  // bytes as read (UTF-8 in practice)
    JsonList<JsonValue> items;         // array elements in text order
    JsonList<JsonMember> members;      // object members in text order, duplicates kept
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

// The most memory a document's tree may take, in bytes: kJsonTreeBytesPerTextByte for every byte of
// its text plus kJsonTreeFloorBytes. Every file the program writes needs about three bytes a byte
// (a member of thirty bytes becomes a 96-byte record); a text packed with tiny values ("[[],[],...]")
// needs twenty, and is refused before anything is built, so reading any document takes at most some
// eight times its size plus 16 MiB.
constexpr size_t kJsonTreeBytesPerTextByte = 6;
constexpr size_t kJsonTreeFloorBytes = size_t{16} << 20;

// Reads the first complete value of `text` into `out` (a fresh null value). False with one of the
// reader's sentences in `error`: lower case, to follow a colon, ending in a full stop and naming the
// place by line and column ("a ':' is expected at line 2, column 9, not "1"."); `out` may then be
// partly filled and is to be discarded. Text after the first value is not examined. Lenient numbers
// (a leading plus or zeros, "5.", ".5"), but no part of a number is taken for the whole of it inside
// a list: `[1.2.3]` is refused where the ".3" stands. The text is read twice: once to check it and
// size every list (refusing a tree past the memory budget above), then to build the tree in place.
bool ParseJson(std::string_view text, JsonValue& out, std::string& error);
// ParseJson of a text that must be one value whole: anything after the value but white space is
// refused ("text follows the value at line 1, column 8."). For a text that is a value in its own right
// (a tool call's arguments), where what follows could only be a second value no reader would look at.
bool ParseJsonWhole(std::string_view text, JsonValue& out, std::string& error);
// ParseJsonWhole that also refuses an object giving a key twice, at any depth ("the key "runs" is
// given twice, the second time at line 4, column 3."), and every number not as JSON writes it: no
// leading plus or zeros, digits on both sides of a point, an exponent with digits, and then white
// space, ',', ']', '}' or the end ("the number "1.2" at line 1, column 6 runs on into ".3"."), and every
// string not as JSON writes it: a raw control byte, an escape JSON does not know ("\q"), "\u" without
// four hexadecimal digits, half a surrogate pair alone (which the lenient read turns into U+FFFD, so its
// text would change at the next write). Bytes of 0x80 and above are taken as they are, UTF-8 or not:
// the program writes paths, which are the file system's bytes. A number
// past the double's range reads as infinite, for the caller to refuse by its field's range. For a file
// the program writes and merges before writing it again: of two values the reader would take the
// first, of a number its first part, and the next write would drop the rest unseen.
bool ParseJsonStrict(std::string_view text, JsonValue& out, std::string& error);

// True when ParseJsonStrict would read `text` but for a key given twice (its first pass alone, nothing
// built: the syntax, the numbers, the nesting, the memory budget above and nothing after the value);
// false with the reader's sentence. For a writer that must never write what its reader refuses.
bool JsonTextReadable(std::string_view text, std::string& error);

// First member with exactly this key, or null; null when `value` is not an object.
const JsonValue* JsonFindMember(const JsonValue& value, const char* key);

bool JsonAsBool(const JsonValue* value, bool defaultValue);
// The number when the value is a finite number; an infinite or not-a-number value gives the default,
// so a damaged file can never put a non-finite value into a record.
double JsonAsNumber(const JsonValue* value, double defaultValue);
// The number as the text gave it, infinities included (1e999 reads as infinite); the default only
// for a missing member or one of another type. For readers that hold every value to a range and
// refuse one outside it by name, rather than put a default in its place.
double JsonAsReadNumber(const JsonValue* value, double defaultValue);
// The number truncated toward zero and saturated to the 32-bit range; the default for non-numbers
// and non-finite numbers.
int32_t JsonAsInt32(const JsonValue* value, int32_t defaultValue);
// The number truncated toward zero and saturated to the 64-bit range; the default for non-numbers.
int64_t JsonAsInt64(const JsonValue* value, int64_t defaultValue);
std::string JsonAsString(const JsonValue* value, const char* defaultText);
// JsonFindMember then JsonAsString with an empty default.
std::string JsonStringMember(const JsonValue& object, const char* key);

// Appends the text quoted and escaped; a null text writes "".
void AppendJsonString(std::string& out, const char* text);
void AppendJsonString(std::string& out, std::string_view text);
// Appends "%.17g" (locale-independent). A non-finite value is written as null, which every reader
// takes as "member missing", so a file never holds a number it could not read back.
void AppendJsonNumber(std::string& out, double value);
// "%.17g" with an infinite or not-a-number value replaced by 0 first.
std::string FormatJsonNumber(double value);
// Appends a plain decimal integer.
void AppendJsonInteger(std::string& out, int64_t value);

}  // namespace tavrin::files
