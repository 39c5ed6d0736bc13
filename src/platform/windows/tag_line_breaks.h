#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace TextFilters::Platform {

// Turns the blanks inside start tags into line feeds, as the bytes of a document pass on to the
// reader. Wine's reader finds the column of every start tag by walking back to the last line break,
// and a part written on one line has none, so each walk crosses all that the reader holds: the
// ledger takes three times as long. Between the name and the attributes of a tag a line feed is
// white space like a blank to every reader, so the events stay the same. Text, CDATA sections,
// comments, instructions and attribute values are left as they are, and so is a document that may
// not be in UTF-8.
class TagLineBreaks {
public:
    // The next bytes of the document, changed in place.
    void Apply(std::span<std::byte> bytes) {
        char* next = reinterpret_cast<char*>(bytes.data());
        char* const end = next + bytes.size();
        while (next != end && state_ != State::Off) {
            // Most of a document is text, which only a '<' ends.
            if (state_ == State::Text) {
                next = static_cast<char*>(
                    std::memchr(next, '<', static_cast<std::size_t>(end - next)));
                if (next == nullptr) return;
            }
            if (Take(*next) && state_ == State::StartTag) *next = '\n';
            ++next;
        }
    }

private:
    enum class State {
        Start,  // before a byte order mark, or the first '<'
        Mark1,
        Mark2,
        Mark3,
        First,        // after the first '<'
        Declaration,  // the first instruction, from which the encoding shows
        DeclarationEnd,
        Text,
        Open,
        Bang,
        BangDash,
        Comment,
        Dash,
        Dashes,
        CData,
        Bracket,
        Brackets,
        Instruction,
        InstructionEnd,
        OtherTag,  // an end tag, or one that the reader refuses
        StartTag,
        DoubleQuoted,
        SingleQuoted,
        Off,
    };

    // Moves on by one byte, and answers whether it is a blank that may become a line feed.
    bool Take(char c) {
        switch (state_) {
            case State::Start:
                if (c == '\xEF') return Next(State::Mark1);
                return TakeFirst(c);
            case State::Mark1: return Next(c == '\xBB' ? State::Mark2 : State::Off);
            case State::Mark2: return Next(c == '\xBF' ? State::Mark3 : State::Off);
            case State::Mark3: return TakeFirst(c);
            case State::First:
                if (c == '?') return Next(State::Declaration);
                // A 0 beside the '<' is UTF-16.
                if (c == '\0') return Next(State::Off);
                state_ = State::Open;
                return Take(c);
            case State::Declaration:
            case State::DeclarationEnd:
                if (state_ == State::DeclarationEnd && c == '>') {
                    return Next(IsUtf8(declaration_) ? State::Text : State::Off);
                }
                if (declaration_.size() == kLongestDeclaration) return Next(State::Off);
                declaration_ += c;
                return Next(c == '?' ? State::DeclarationEnd : State::Declaration);
            case State::Text: return Next(c == '<' ? State::Open : State::Text);
            case State::Open:
                if (c == '!') return Next(State::Bang);
                if (c == '?') return Next(State::Instruction);
                if (c == '/') return Next(State::OtherTag);
                return Next(State::StartTag);
            case State::Bang:
                if (c == '-') return Next(State::BangDash);
                return Next(c == '[' ? State::CData : State::OtherTag);
            case State::BangDash: return Next(c == '-' ? State::Comment : State::OtherTag);
            case State::Comment: return Next(c == '-' ? State::Dash : State::Comment);
            case State::Dash: return Next(c == '-' ? State::Dashes : State::Comment);
            case State::Dashes:
                return Next(c == '>' ? State::Text : c == '-' ? State::Dashes : State::Comment);
            case State::CData: return Next(c == ']' ? State::Bracket : State::CData);
            case State::Bracket: return Next(c == ']' ? State::Brackets : State::CData);
            case State::Brackets:
                return Next(c == '>' ? State::Text : c == ']' ? State::Brackets : State::CData);
            case State::Instruction:
                return Next(c == '?' ? State::InstructionEnd : State::Instruction);
            case State::InstructionEnd:
                return Next(c == '>'   ? State::Text
                            : c == '?' ? State::InstructionEnd
                                       : State::Instruction);
            case State::OtherTag: return Next(c == '>' ? State::Text : State::OtherTag);
            case State::StartTag:
                if (c == '"') return Next(State::DoubleQuoted);
                if (c == '\'') return Next(State::SingleQuoted);
                if (c == '>') return Next(State::Text);
                return c == ' ';
            case State::DoubleQuoted: return Next(c == '"' ? State::StartTag : State::DoubleQuoted);
            case State::SingleQuoted:
                return Next(c == '\'' ? State::StartTag : State::SingleQuoted);
            case State::Off: return false;
        }
        return false;
    }

    bool Next(State state) {
        state_ = state;
        return false;
    }

    // Without a byte order mark, a document in UTF-8 begins with '<'; one in UTF-16 does not.
    bool TakeFirst(char c) { return Next(c == '<' ? State::First : State::Off); }

    // Whether an instruction at the start of a document leaves it in UTF-8: any other than the XML
    // declaration does, and the declaration does when it names no encoding, or UTF-8.
    static bool IsUtf8(std::string_view instruction) {
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        if (!instruction.starts_with("xml") || instruction.size() < 4 || !blank(instruction[3])) {
            return true;
        }
        std::size_t at = instruction.find("encoding");
        if (at == std::string_view::npos) return true;
        at += 8;
        while (at < instruction.size() && (blank(instruction[at]) || instruction[at] == '=')) ++at;
        if (at == instruction.size() || (instruction[at] != '"' && instruction[at] != '\'')) {
            return false;
        }
        const std::string_view name = instruction.substr(at + 1, 5);
        return name.size() == 5 && (name[0] | 0x20) == 'u' && (name[1] | 0x20) == 't' &&
               (name[2] | 0x20) == 'f' && name[3] == '-' && name[4] == '8' &&
               instruction.substr(at + 6, 1) == instruction.substr(at, 1);
    }

    static constexpr std::size_t kLongestDeclaration = 256;

    State state_ = State::Start;
    std::string declaration_;
};

}  // namespace TextFilters::Platform
