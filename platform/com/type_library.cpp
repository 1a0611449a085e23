/*
 * Parses a subset of IDL into a TypeLibrary of interfaces, functions with parameters, and
 * coclasses, and looks members up by dispid, kind or name. A Lexer turns text into words, quoted
 * strings and one-character symbols while counting lines; a recursive-descent Parser keeps one
 * token of lookahead from it. The first error is kept with its line and every later step becomes a
 * no-op, so parsing stops without exceptions. Help strings are decoded from CP932 through iconv.
 */
#include "platform/com/type_library.h"

#include "platform/com/bstr.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <iconv.h>
#include <map>

namespace {

constexpr int kFirstInterfaceSlot = 7; // IUnknown 3 + IDispatch 4

struct Token {
    enum Kind { End, Word, Text, Symbol } kind = End;
    std::string text;
    int line = 0;
};

class Lexer {
public:
    explicit Lexer(std::string_view source) : source_(source) {}

    // Blanks and comments are skipped first, so the token's line is the line it starts on; at the
    // end of input an End token is returned.
    Token Next() {
        SkipBlanksAndComments();
        Token token;
        token.line = line_;
        if (pos_ >= source_.size())
            return token;
        const char c = source_[pos_];
        // A string ends at the next quote and cannot span lines or hold escapes; one reaching a
        // newline or the end sets failed_ and returns End, which the Parser reports as an
        // unterminated string.
        if (c == '"') {
            token.kind = Token::Text;
            ++pos_;
            while (pos_ < source_.size() && source_[pos_] != '"' && source_[pos_] != '\n')
                token.text.push_back(source_[pos_++]);
            if (pos_ >= source_.size() || source_[pos_] != '"') {
                token.kind = Token::End;
                failed_ = true;
                return token;
            }
            ++pos_;
            return token;
        }
        // Words may contain dots, and digits may start them, so version(1.0) and lcid(0x0409)
        // arguments each arrive as one word.
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            token.kind = Token::Word;
            while (pos_ < source_.size() && (std::isalnum(static_cast<unsigned char>(source_[pos_])) ||
                                             source_[pos_] == '_' || source_[pos_] == '.'))
                token.text.push_back(source_[pos_++]);
            return token;
        }
        // Anything else is a one-character symbol, so the hyphens in a GUID would split it; uuid
        // arguments are read with UpTo instead.
        token.kind = Token::Symbol;
        token.text = std::string(1, c);
        ++pos_;
        return token;
    }

    // Raw text up to (not including) the next ')', for uuid(...).
    std::string UpTo(char end) {
        // Stops also at a newline and drops trailing blanks, so "uuid( X )" gives "X"; the end
        // character is left for the next token.
        SkipBlanksAndComments();
        std::string text;
        while (pos_ < source_.size() && source_[pos_] != end && source_[pos_] != '\n')
            text.push_back(source_[pos_++]);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.pop_back();
        return text;
    }

    bool Failed() const { return failed_; }
    int Line() const { return line_; }

private:
    // Lines are counted only here: each newline between tokens, including those inside block
    // comments, adds one.
    void SkipBlanksAndComments() {
        while (pos_ < source_.size()) {
            if (source_[pos_] == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(source_[pos_]))) {
                ++pos_;
            } else if (source_.substr(pos_, 2) == "//") {
                while (pos_ < source_.size() && source_[pos_] != '\n')
                    ++pos_;
            } else if (source_.substr(pos_, 2) == "/*") {
                // An unclosed block comment swallows the rest of the text without an error;
                // std::min keeps the counting loop inside the text when find returns npos.
                const std::size_t end = source_.find("*/", pos_ + 2);
                for (std::size_t i = pos_; i < std::min(end, source_.size()); ++i)
                    line_ += source_[i] == '\n';
                pos_ = end == std::string_view::npos ? source_.size() : end + 2;
            } else {
                return;
            }
        }
    }

    std::string_view source_;
    std::size_t pos_ = 0;
    int line_ = 1;
    bool failed_ = false;
};

// One attribute of a `[...]` list: its name and the text of its argument, if any.
using Attributes = std::multimap<std::string, std::string>;

class Parser {
public:
    explicit Parser(std::string_view source) : lexer_(source) { Advance(); }

    std::optional<TypeLibrary> Parse(std::string* error) {
        TypeLibrary library;
        // Top-level import statements are skipped; a bracketed attribute list attaches to the
        // following interface or library.
        while (ok_ && token_.kind != Token::End) {
            if (IsWord("import")) {
                Advance();
                Expect(Token::Text);
                ExpectSymbol(";");
                continue;
            }
            Attributes attributes;
            if (IsSymbol("["))
                attributes = ParseAttributes();
            if (IsWord("interface"))
                ParseInterface(attributes, library);
            else if (IsWord("library"))
                ParseLibrary(attributes, library);
            else
                Fail("expected interface or library");
        }
        // Text with no library block fails even if it parsed cleanly, as empty input does.
        if (ok_ && library.name.empty())
            Fail("no library");
        if (!ok_) {
            if (error)
                *error = error_;
            return std::nullopt;
        }
        return library;
    }

private:
    void ParseLibrary(const Attributes& attributes, TypeLibrary& library) {
        Advance();
        library.name = Expect(Token::Word);
        // Expect has already moved past the name, so a bad uuid or version is reported with the
        // line of the token after it.
        library.libid = Uuid(attributes);
        library.helpString = Value(attributes, "helpstring");
        const std::string version = Value(attributes, "version");
        // For "1.0" dot is 1, giving major "1" and minor "0"; with no dot the whole text is the
        // major. A missing version is empty text, which Number refuses, so version is required
        // while lcid is optional.
        const std::size_t dot = version.find('.');
        if (!Number(version.substr(0, dot), library.majorVersion) ||
            (dot != std::string::npos && !Number(version.substr(dot + 1), library.minorVersion)))
            Fail("bad version");
        if (attributes.count("lcid") && !Number(Value(attributes, "lcid"), library.locale))
            Fail("bad lcid");
        ExpectSymbol("{");
        while (ok_ && !IsSymbol("}")) {
            if (IsWord("importlib")) {
                Advance();
                ExpectSymbol("(");
                library.imports.push_back(Expect(Token::Text));
                ExpectSymbol(")");
                ExpectSymbol(";");
                continue;
            }
            Attributes inner;
            if (IsSymbol("["))
                inner = ParseAttributes();
            if (IsWord("interface"))
                ParseInterface(inner, library);
            else if (IsWord("coclass"))
                ParseCoclass(inner, library);
            else
                Fail("expected interface or coclass");
        }
        ExpectSymbol("}");
        if (IsSymbol(";"))
            Advance();
    }

    void ParseInterface(const Attributes& attributes, TypeLibrary& library) {
        Advance();
        TypeLibInterface face;
        face.name = Expect(Token::Word);
        face.iid = Uuid(attributes);
        face.helpString = Value(attributes, "helpstring");
        face.dual = attributes.count("dual") > 0;
        face.oleAutomation = attributes.count("oleautomation") > 0 || face.dual;
        ExpectSymbol(":");
        face.base = Expect(Token::Word);
        face.dispatchable = face.base == "IDispatch";
        ExpectSymbol("{");
        // Slots follow declaration order: in an IDispatch-based interface the first member gets 7,
        // the next 8, and a propget and propput pair takes two slots; other bases start after
        // IUnknown's 3.
        int slot = face.dispatchable ? kFirstInterfaceSlot : 3;
        while (ok_ && !IsSymbol("}")) {
            TypeLibFunction function = ParseFunction();
            function.vtableSlot = slot++;
            face.functions.push_back(std::move(function));
        }
        ExpectSymbol("}");
        ExpectSymbol(";");
        library.interfaces.push_back(std::move(face));
    }

    TypeLibFunction ParseFunction() {
        TypeLibFunction function;
        const Attributes attributes = IsSymbol("[") ? ParseAttributes() : Attributes{};
        // propget is tested first, so a member with both attributes is a getter; with neither,
        // kind keeps its default.
        if (attributes.count("propget"))
            function.kind = InvokeKind::PropertyGet;
        else if (attributes.count("propput"))
            function.kind = InvokeKind::PropertyPut;
        if (!Number(Value(attributes, "id"), function.id))
            Fail("member without id");
        function.helpString = Value(attributes, "helpstring");
        if (Expect(Token::Word) != "HRESULT")
            Fail("members return HRESULT");
        function.name = Expect(Token::Word);
        ExpectSymbol("(");
        while (ok_ && !IsSymbol(")")) {
            TypeLibParameter parameter;
            const Attributes flags = IsSymbol("[") ? ParseAttributes() : Attributes{};
            parameter.in = flags.count("in") > 0;
            parameter.out = flags.count("out") > 0;
            parameter.retval = flags.count("retval") > 0;
            parameter.type = TypeOf(Expect(Token::Word));
            // A single '*' marks a by-reference parameter; a second one would sit where the name
            // is expected and fail.
            if (IsSymbol("*")) {
                parameter.byReference = true;
                Advance();
            }
            parameter.name = Expect(Token::Word);
            function.parameters.push_back(std::move(parameter));
            if (IsSymbol(","))
                Advance();
            else if (!IsSymbol(")"))
                Fail("expected , or )");
        }
        ExpectSymbol(")");
        ExpectSymbol(";");
        return function;
    }

    void ParseCoclass(const Attributes& attributes, TypeLibrary& library) {
        Advance();
        TypeLibCoclass coclass;
        coclass.name = Expect(Token::Word);
        coclass.clsid = Uuid(attributes);
        coclass.helpString = Value(attributes, "helpstring");
        coclass.creatable = attributes.count("noncreatable") == 0;
        ExpectSymbol("{");
        while (ok_ && !IsSymbol("}")) {
            const Attributes flags = IsSymbol("[") ? ParseAttributes() : Attributes{};
            if (Expect(Token::Word) != "interface")
                Fail("expected interface");
            const std::string name = Expect(Token::Word);
            // The interface marked [default] wins; without one the first listed is kept, and if
            // several are marked the last of them wins.
            if (flags.count("default") || coclass.defaultInterface.empty())
                coclass.defaultInterface = name;
            ExpectSymbol(";");
        }
        ExpectSymbol("}");
        ExpectSymbol(";");
        library.coclasses.push_back(std::move(coclass));
    }

    Attributes ParseAttributes() {
        Attributes attributes;
        ExpectSymbol("[");
        while (ok_ && !IsSymbol("]")) {
            const std::string name = Expect(Token::Word);
            std::string argument;
            // The lexer is already past '(' when UpTo reads the raw text, and stops before ')';
            // Advance then replaces the stale '(' with that ')' for ExpectSymbol.
            if (name == "uuid" && IsSymbol("(")) {
                argument = lexer_.UpTo(')');
                Advance();
                ExpectSymbol(")");
            } else if (IsSymbol("(")) {
                Advance();
                argument = token_.text;
                if (token_.kind != Token::Word && token_.kind != Token::Text)
                    Fail("bad attribute argument");
                Advance();
                ExpectSymbol(")");
            }
            attributes.emplace(name, argument);
            if (IsSymbol(","))
                Advance();
            else if (!IsSymbol("]"))
                Fail("expected , or ]");
        }
        ExpectSymbol("]");
        return attributes;
    }

    // Only these seven type names are accepted; any other fails with "unknown type" and yields
    // VT_EMPTY.
    VARTYPE TypeOf(const std::string& name) {
        static const std::map<std::string, VARTYPE> types{
            {"BSTR", VT_BSTR}, {"short", VT_I2},  {"long", VT_I4},          {"int", VT_INT},
            {"float", VT_R4},  {"double", VT_R8}, {"VARIANT_BOOL", VT_BOOL}};
        const auto found = types.find(name);
        if (found == types.end()) {
            Fail("unknown type " + name);
            return VT_EMPTY;
        }
        return found->second;
    }

    GUID Uuid(const Attributes& attributes) {
        const auto guid = GuidFromString(Value(attributes, "uuid"));
        if (!guid)
            Fail("missing or bad uuid");
        return guid.value_or(GUID_NULL);
    }

    static std::string Value(const Attributes& attributes, const std::string& name) {
        const auto found = attributes.find(name);
        return found == attributes.end() ? std::string() : found->second;
    }

    template <typename T> static bool Number(std::string_view text, T& out) {
        int base = 10;
        // The size check needs a digit after "0x", so "0x" alone stays decimal and fails; "0x0409"
        // becomes "0409" in base 16, giving 1033.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            text.remove_prefix(2);
            base = 16;
        }
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
        // The whole text must be consumed and fit T: "12a", empty text and values out of T's range
        // all return false.
        return !text.empty() && error == std::errc() && end == text.data() + text.size();
    }

    bool IsWord(std::string_view word) const { return token_.kind == Token::Word && token_.text == word; }
    bool IsSymbol(std::string_view symbol) const {
        return token_.kind == Token::Symbol && token_.text == symbol;
    }
    void Advance() {
        token_ = lexer_.Next();
        if (lexer_.Failed())
            Fail("unterminated string");
    }
    // On a mismatch it returns an empty string, and the message quotes the token's text, which is
    // empty at the end of input.
    std::string Expect(Token::Kind kind) {
        if (token_.kind != kind) {
            Fail("unexpected '" + token_.text + "'");
            return {};
        }
        std::string text = token_.text;
        Advance();
        return text;
    }
    void ExpectSymbol(std::string_view symbol) {
        if (!IsSymbol(symbol))
            Fail("expected '" + std::string(symbol) + "'");
        else
            Advance();
    }
    // Only the first error is kept, with the current token's line. Resetting token_ to End makes
    // every IsWord and IsSymbol false and every loop that tests ok_ stop, so the parser unwinds
    // without reading further.
    void Fail(const std::string& why) {
        if (ok_)
            error_ = "line " + std::to_string(token_.line) + ": " + why;
        ok_ = false;
        token_ = Token{};
    }

    Lexer lexer_;
    Token token_;
    bool ok_ = true;
    std::string error_;
};

// Case is folded only for ASCII: a UTF-16 unit below 0x80 and each byte of b are lowered, and
// lengths compare units against bytes.
bool EqualsIgnoringCase(std::u16string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t x = a[i] < 0x80 ? static_cast<char16_t>(std::tolower(a[i])) : a[i];
        if (x != static_cast<char16_t>(std::tolower(static_cast<unsigned char>(b[i]))))
            return false;
    }
    return true;
}

} // namespace

// Both id and kind must match, so a propget and propput sharing an id are told apart.
const TypeLibFunction* TypeLibInterface::Find(DISPID id, InvokeKind kind) const {
    for (const TypeLibFunction& function : functions)
        if (function.id == id && function.kind == kind)
            return &function;
    return nullptr;
}

// Returns the first match, which for a property is whichever of getter or setter was declared
// first.
const TypeLibFunction* TypeLibInterface::FindByName(std::u16string_view name) const {
    for (const TypeLibFunction& function : functions)
        if (EqualsIgnoringCase(name, function.name))
            return &function;
    return nullptr;
}

const TypeLibInterface* TypeLibrary::FindInterface(std::string_view name) const {
    for (const TypeLibInterface& face : interfaces)
        if (face.name == name)
            return &face;
    return nullptr;
}

std::optional<TypeLibrary> ParseTypeLibrary(std::string_view idl, std::string* error) {
    return Parser(idl).Parse(error);
}

std::u16string Cp932ToUtf16(std::string_view text) {
    // If iconv has no CP932 converter, the text is decoded as UTF-8 instead.
    iconv_t converter = iconv_open("UTF-16LE", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return Utf8ToUtf16(text);
    std::string input(text);
    // Sized at one UTF-16 unit per input byte plus one; the loop below stops converting once fewer
    // than 2 bytes of room remain.
    std::u16string output(text.size() + 1, u'\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = reinterpret_cast<char*>(output.data());
    std::size_t outLeft = output.size() * sizeof(char16_t);
    // iconv returns -1 whenever it stops before the end, so the loop resumes after each replaced
    // byte until the input is used up or the buffer is full.
    while (inLeft > 0 && iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        if (outLeft < 2)
            break;
        // An undecodable byte becomes U+FFFD and is passed over.
        const char16_t replacement = u'\uFFFD';
        std::memcpy(out, &replacement, 2);
        out += 2;
        outLeft -= 2;
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    // outLeft counts unused bytes, so half of it is trimmed in units: 7 input bytes give a 16-byte
    // buffer, and 7 units written leave 2 bytes, trimming 1 unit.
    output.resize(output.size() - outLeft / sizeof(char16_t));
    return output;
}
