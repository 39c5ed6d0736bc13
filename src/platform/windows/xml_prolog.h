#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace TextFilters::Platform {

// Whether only white space, comments and processing instructions precede the root element, found
// in the bytes of a document as they pass on to the reader. This finds a document type declaration
// before the reader can act on it: Wine's neither refuses nor reports one. The document may be in
// UTF-8 or UTF-16, the two encodings of a package (ECMA-376-2).
class PrologScanner {
public:
    enum class Verdict { Pending, Plain, Refused };

    Verdict verdict() const { return verdict_; }

    // The next bytes of the document.
    Verdict Scan(std::span<const std::byte> bytes) {
        for (std::size_t i = 0; i < bytes.size() && verdict_ == Verdict::Pending; ++i) {
            Take(std::to_integer<unsigned>(bytes[i]));
        }
        return verdict_;
    }

    // The end of the document, which must come after the root element's start.
    Verdict End() {
        if (verdict_ == Verdict::Pending && width_ == 0) {
            // A document of fewer than three bytes ends here; past the end a byte reads as 0.
            while (headSize_ < 3 && verdict_ == Verdict::Pending) Take(0);
        }
        if (verdict_ == Verdict::Pending) verdict_ = Verdict::Refused;
        return verdict_;
    }

private:
    enum class State {
        Between,
        Open,
        Bang,
        BangDash,
        Instruction,
        InstructionEnd,
        Comment,
        Dash,
        Dashes
    };

    void Take(unsigned byte) {
        if (width_ == 0) return TakeHead(byte);
        if (width_ == 1) return TakeUnit(byte);
        if (!hasHalf_) {
            half_ = byte;
            hasHalf_ = true;
            return;
        }
        hasHalf_ = false;
        TakeUnit(bigEndian_ ? half_ << 8 | byte : byte << 8 | half_);
    }

    // The encoding shows in the first three bytes: a byte order mark, or a 0 beside the first
    // character.
    void TakeHead(unsigned byte) {
        head_[headSize_++] = byte;
        if (headSize_ < 3) return;
        std::size_t skipped = 0;
        width_ = 1;
        if (head_[0] == 0xEF && head_[1] == 0xBB && head_[2] == 0xBF) {
            skipped = 3;
        } else {
            bigEndian_ = (head_[0] == 0xFE && head_[1] == 0xFF) || head_[0] == 0;
            const bool littleMark = !bigEndian_ && head_[0] == 0xFF && head_[1] == 0xFE;
            if (bigEndian_ || littleMark || head_[1] == 0) width_ = 2;
            if ((bigEndian_ && head_[0] == 0xFE) || littleMark) skipped = 2;
        }
        for (std::size_t i = skipped; i < 3 && verdict_ == Verdict::Pending; ++i) Take(head_[i]);
    }

    void TakeUnit(unsigned unit) {
        const auto refuseAtEnd = [&](State next) {
            if (unit == 0) verdict_ = Verdict::Refused;
            state_ = next;
        };
        switch (state_) {
            case State::Between:
                if (unit == '<') {
                    state_ = State::Open;
                } else if (unit != ' ' && unit != '\t' && unit != '\r' && unit != '\n') {
                    verdict_ = Verdict::Refused;
                }
                return;
            case State::Open:
                if (unit == '?') {
                    state_ = State::Instruction;
                } else if (unit == '!') {
                    state_ = State::Bang;
                } else {
                    verdict_ = unit >= 'A' ? Verdict::Plain : Verdict::Refused;
                }
                return;
            case State::Bang:
            case State::BangDash:
                if (unit != '-') {
                    verdict_ = Verdict::Refused;
                } else {
                    state_ = state_ == State::Bang ? State::BangDash : State::Comment;
                }
                return;
            case State::Instruction:
                return refuseAtEnd(unit == '?' ? State::InstructionEnd : State::Instruction);
            case State::InstructionEnd:
                return refuseAtEnd(unit == '>'   ? State::Between
                                   : unit == '?' ? State::InstructionEnd
                                                 : State::Instruction);
            case State::Comment: return refuseAtEnd(unit == '-' ? State::Dash : State::Comment);
            case State::Dash: return refuseAtEnd(unit == '-' ? State::Dashes : State::Comment);
            case State::Dashes:
                return refuseAtEnd(unit == '>'   ? State::Between
                                   : unit == '-' ? State::Dashes
                                                 : State::Comment);
        }
    }

    Verdict verdict_ = Verdict::Pending;
    State state_ = State::Between;
    unsigned head_[3] = {};
    std::size_t headSize_ = 0;
    std::size_t width_ = 0;  // 0 until the encoding is known
    bool bigEndian_ = false;
    bool hasHalf_ = false;
    unsigned half_ = 0;
};

}  // namespace TextFilters::Platform
