/*
 * Reads a designer JSON file into a shared read-only tree and answers lookups by dotted path. The
 * constructor reads the text, then takes either the tree cached for that path or a fresh one from
 * Parse, which drops numbers too large for a double instead of rejecting the file. Lookups go
 * through Find; a record from Records is another DataFile whose root is an object inside the same
 * tree. When loading fails, loaded_ stays false, Find returns null and callers get their
 * fallbacks.
 */
#include "app/data/DataFile.h"

#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/data/Files.h"

namespace MyGame {

namespace {
constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;

// The start-up reads several designer files more than once (one per manager that tunes from
// it): each text is parsed once. Keyed by the text itself, so an edited file parses again.
struct ParsedText {
    std::string text;
    std::shared_ptr<const nlohmann::json> doc;  // null: not valid JSON or not an object
    std::string warning;                        // what the failed parse said, logged again per read
};

// Guards parsedFiles. It is not held while parsing, so two threads may parse the same text; the
// later store wins.
std::mutex parsedMutex;
// One entry per path, with the last text parsed. Readers of a replaced tree keep it alive through
// their own doc_.
std::map<std::string, ParsedText, std::less<>> parsedFiles;  // by path

}  // namespace

std::string DataFile::ContentFolder() {
    const std::string& p = engine::Application::contentPath();
    return p.empty() ? std::string("data") : p;
}

DataFile::DataFile(std::string name) : name_(std::move(name)) {
    // The name is joined onto the content folder, so it must be a plain file name. A refused one
    // leaves the object unloaded.
    if (name_.find('/') != std::string::npos || name_.find("..") != std::string::npos) {
        engine::Log::Error("[data] refusing data file name '" + name_ + "'");
        return;
    }
    std::string why;
    const std::string path = ContentFolder() + "/" + name_;
    auto text = engine::ReadRegularFile(path, kMaxFileBytes, &why);
    if (!text) {
        // No file: the code's defaults stand.
        if (!why.empty()) engine::Log::Warning("[data] " + name_ + ": " + why + "; using defaults");
        return;
    }
    {
        std::lock_guard lock(parsedMutex);
        auto it = parsedFiles.find(path);
        // A hit needs identical text, so the file is read every time and only the parse is saved.
        if (it != parsedFiles.end() && it->second.text == *text) {
            if (!it->second.doc) {
                engine::Log::Warning(it->second.warning);
                return;
            }
            doc_ = it->second.doc;
            root_ = doc_.get();
            loaded_ = true;
            return;
        }
    }
    std::string warning;
    Parse(*text, &warning);
    std::lock_guard lock(parsedMutex);
    // Failures are stored too: doc_ is then null and warning holds the line to repeat. The text
    // can be moved away because the tree has its own copies of its strings.
    parsedFiles[path] = ParsedText{std::move(*text), doc_, std::move(warning)};
}

DataFile DataFile::FromText(std::string name, std::string_view text) {
    DataFile f;
    f.name_ = std::move(name);
    f.Parse(text);
    return f;
}

namespace {

// Builds the document like nlohmann's own parser and keeps the path of the value being read,
// so that a refusal can name its field ("kinds.3.speed").
class PathTrackingSax {
public:
    static constexpr size_t kMaxDepth = 256;

    explicit PathTrackingSax(nlohmann::json& doc) : dom_(doc, false) {}

    // Each scalar goes to dom_ first, then Value moves the path on; containers do the same through
    // Open and Close.
    bool null() { return Value(dom_.null()); }
    bool boolean(bool v) { return Value(dom_.boolean(v)); }
    bool number_integer(nlohmann::json::number_integer_t v) { return Value(dom_.number_integer(v)); }
    bool number_unsigned(nlohmann::json::number_unsigned_t v) { return Value(dom_.number_unsigned(v)); }
    bool number_float(nlohmann::json::number_float_t v, const std::string& s) { return Value(dom_.number_float(v, s)); }
    bool string(std::string& v) { return Value(dom_.string(v)); }
    bool binary(nlohmann::json::binary_t& v) { return Value(dom_.binary(v)); }
    bool start_object(std::size_t n) { return Open(false) && dom_.start_object(n); }
    bool key(std::string& k) {
        frames_.back().key = k;
        return dom_.key(k);
    }
    bool end_object() { return Close() && dom_.end_object(); }
    bool start_array(std::size_t n) { return Open(true) && dom_.start_array(n); }
    bool end_array() { return Close() && dom_.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
        errorId = ex.id;
        errorText = ex.what();
        errorPosition = position;
        errorToken = token;
        // Value has not run for the refused number, so this path names that number and not the one
        // after it.
        errorPath = PathOfNext();
        return false;
    }

    // Stays 0 when Open refuses the nesting depth, so Parse does not take that for a number
    // overflow.
    int errorId = 0;
    std::string errorText;
    std::size_t errorPosition = 0;
    std::string errorToken;
    std::string errorPath;

private:
    struct Frame {
        bool array = false;
        std::size_t next = 0;
        std::string key;
        std::string path;  // of the container itself
    };

    // The path the next value of the innermost container takes.
    std::string PathOfNext() const {
        // For entry 3 of the array "kinds", the object's frame has path "kinds.3" and key "speed",
        // which gives "kinds.3.speed". The top-level value has an empty path.
        if (frames_.empty()) return {};
        const Frame& f = frames_.back();
        const std::string leaf = f.array ? std::to_string(f.next) : f.key;
        return f.path.empty() ? leaf : f.path + "." + leaf;
    }
    bool Value(bool ok) {
        // Only arrays count entries; in an object the next key event replaces the leaf.
        if (!frames_.empty() && frames_.back().array) ++frames_.back().next;
        return ok;
    }
    bool Open(bool array) {
        if (frames_.size() >= kMaxDepth) {
            // Deeper than any designer file: copying or printing such a tree would recurse
            // past the stack.
            errorText = "nested deeper than " + std::to_string(kMaxDepth) + " levels at '" + PathOfNext() + "'";
            return false;
        }
        Frame f;
        f.array = array;
        // Must come before the push: PathOfNext reads the innermost frame, which here is still the
        // parent.
        f.path = PathOfNext();
        frames_.push_back(std::move(f));
        return true;
    }
    // The pop comes first, so the finished container counts as one value of its parent: closing
    // entry 3 makes the parent's next 4.
    bool Close() {
        frames_.pop_back();
        return Value(true);
    }

    nlohmann::detail::json_sax_dom_parser<nlohmann::json> dom_;
    std::vector<Frame> frames_;
};

// The parser refuses a number past the double range ("1e999") as a whole-file error.
// Each one found is read as absent instead, so only its own field falls back; past this
// many the file counts as broken.
constexpr int kMaxNumbersOutOfRange = 32;
constexpr int kNumberOverflowId = 406;

// Follows a path recorded by PathTrackingSax to the null that replaced a refused number, and
// removes it if it is an object member. A path that leads nowhere is ignored.
void EraseAt(nlohmann::json& doc, std::string_view path) {
    nlohmann::json* node = &doc;
    while (true) {
        const auto dot = path.find('.');
        const std::string_view part = path.substr(0, dot);
        const bool last = dot == std::string_view::npos;
        if (node->is_object()) {
            auto it = node->find(part);
            if (it == node->end()) return;
            if (last) {
                node->erase(it);  // absent: the field's default stands
                return;
            }
            node = &*it;
        } else if (node->is_array()) {
            size_t index = 0;
            // Turns the index text back into a number: "12" gives 1, then 1 * 10 + 2 = 12.
            for (char c : part) index = index * 10 + static_cast<size_t>(c - '0');
            if (index >= node->size()) return;
            if (last) return;  // a list entry stays a null, keeping the others' places
            node = &(*node)[index];
        } else {
            return;
        }
        path.remove_prefix(dot + 1);
    }
}

}  // namespace

// Sets doc_, root_ and loaded_ together on success and leaves them untouched on failure. The
// warning output receives the line that rejected the file, not the notes about single fields.
void DataFile::Parse(std::string_view text, std::string* warning) {
    auto warn = [&](std::string line) {
        engine::Log::Warning(line);
        if (warning) *warning = std::move(line);
    };
    auto parsed = std::make_shared<nlohmann::json>();
    try {
        std::string patched;  // the text with refused numbers read as null
        std::vector<std::string> outOfRange;
        // Each pass parses from the start and either finishes or turns one more refused number
        // into null. Passes 0 to 31 can patch one each; a 33rd refused number makes pass 32 give
        // up on the file.
        for (int attempt = 0;; ++attempt) {
            // A failed pass leaves a partial tree behind, so each pass starts with a new document
            // and path tracker.
            nlohmann::json doc;
            PathTrackingSax sax(doc);
            const std::string_view input = outOfRange.empty() ? text : std::string_view(patched);
            // The two flags make the parser require that nothing follows the document and skip
            // comments inside it.
            if (nlohmann::json::sax_parse(input, &sax, nlohmann::json::input_format_t::json, true, true)) {
                *parsed = std::move(doc);
                break;
            }
            const size_t length = sax.errorToken.size();
            // The position lies just past the token: in {"a":1e999} it is 10 and the length is 5,
            // so the token starts at offset 5. The text there is compared before anything is
            // replaced.
            const bool overflow = sax.errorId == kNumberOverflowId && length > 0 && sax.errorPosition >= length &&
                                  input.substr(sax.errorPosition - length, length) == sax.errorToken;
            if (!overflow || attempt >= kMaxNumbersOutOfRange) {
                warn("[data] " + name_ + ": not valid JSON (" + sax.errorText + "); using defaults");
                return;
            }
            if (outOfRange.empty()) patched = std::string(text);
            patched.replace(sax.errorPosition - length, length, "null");
            Note(sax.errorPath, "number out of range: " + sax.errorToken + "; using the default");
            outOfRange.push_back(std::move(sax.errorPath));
        }
        // A null left in an object would be found by Find and refused as the wrong kind, with a
        // second warning; once erased, the field is simply absent.
        for (const std::string& path : outOfRange) EraseAt(*parsed, path);
    } catch (const std::exception& e) {
        // Reading never throws: whatever the parser raises leaves the code's defaults.
        warn("[data] " + name_ + ": not readable (" + e.what() + "); using defaults");
        return;
    }
    if (!parsed->is_object()) {
        warn("[data] " + name_ + ": top level must be an object; using defaults");
        return;
    }
    doc_ = std::move(parsed);
    root_ = doc_.get();
    loaded_ = true;
}

// An empty path gives the root itself. Only objects are walked: "kinds.3.speed" returns null when
// "kinds" is an array, whose objects are reached through Records.
const nlohmann::json* DataFile::Find(std::string_view path) const {
    if (!loaded_) return nullptr;
    const nlohmann::json* node = root_;
    while (!path.empty()) {
        auto dot = path.find('.');
        if (!node->is_object()) return nullptr;
        auto it = node->find(path.substr(0, dot));  // a view: no key copy per step
        if (it == node->end()) return nullptr;
        node = &*it;
        if (dot == std::string_view::npos) break;
        path.remove_prefix(dot + 1);
    }
    return node;
}

std::vector<nlohmann::json> DataFile::Array(std::string_view path) const {
    const nlohmann::json* node = Find(path);
    if (!node) return {};
    if (!node->is_array()) {
        Warn(path, "expected an array, found " + DataValue::Kind(*node));
        return {};
    }
    // The entries are copied, so the result does not depend on this object's lifetime.
    return std::vector<nlohmann::json>(node->begin(), node->end());
}

std::vector<DataFile> DataFile::Records(std::string_view path) const {
    std::vector<DataFile> out;
    const nlohmann::json* node = Find(path);
    if (!node) return out;
    if (!node->is_array()) {
        Warn(path, "expected an array, found " + DataValue::Kind(*node));
        return out;
    }
    for (size_t i = 0; i < node->size(); ++i) {
        // The index counts skipped entries too, so a warning names the entry's real place in the
        // list.
        std::string at = std::string(path) + "." + std::to_string(i);
        const auto& entry = (*node)[i];
        if (!entry.is_object()) {
            Note(at, "expected an object, found " + DataValue::Kind(entry) + "; entry skipped");
            continue;
        }
        DataFile record;
        record.name_ = name_;
        // Prefixes nest: a record at "kinds.3." whose own "parts" list holds an object at 1 gives
        // that one "kinds.3.parts.1.".
        record.prefix_ = prefix_ + at + ".";
        record.doc_ = doc_;
        // A bare pointer into the tree; the shared doc_ keeps it valid even after the parent
        // DataFile is gone.
        record.root_ = &entry;
        record.loaded_ = true;
        out.push_back(std::move(record));
    }
    return out;
}

bool DataFile::ReplacesDefault(std::string_view path, size_t kept, bool mayBeEmpty) const {
    const nlohmann::json* node = Find(path);
    if (!node || !node->is_array()) return false;
    if (node->empty()) {
        if (mayBeEmpty) return true;
        Warn(path, "empty list");
        return false;
    }
    // mayBeEmpty does not matter here: a list whose entries were all rejected keeps the defaults.
    if (kept == 0) {
        Warn(path, "no usable entries");
        return false;
    }
    return true;
}

void DataFile::Note(std::string_view field, std::string_view text) const {
    engine::Log::Warning("[data] " + name_ + ": field '" + prefix_ + std::string(field) + "': " + std::string(text));
}

void DataFile::Warn(std::string_view field, std::string_view reason) const {
    Note(field, std::string(reason) + "; using the default");
}

engine::Color ColorOr(const DataFile& data, const std::string& key, engine::Color fallback) {
    // Checked first so that an absent key takes the fallback without a warning.
    if (!data.Has(key)) return fallback;
    if (auto c = engine::Color::FromHex(data.Get<std::string>(key, std::string()))) return *c;
    data.Warn(key, "not a colour (\"#RRGGBB\" or \"#RRGGBBAA\"); default kept");
    return fallback;
}

}  // namespace MyGame
