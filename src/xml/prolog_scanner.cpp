#include "xml/prolog_scanner.h"

namespace TextFilters::Import::Parsers {

PrologScanner::Verdict PrologScanner::Scan(std::span<const std::byte> bytes) {
    for (std::size_t i = 0; i < bytes.size() && verdict_ == Verdict::Pending; ++i) {
        Take(std::to_integer<unsigned>(bytes[i]));
    }
    return verdict_;
}

PrologScanner::Verdict PrologScanner::End() {
    if (verdict_ == Verdict::Pending && width_ == 0) {
        // A document of fewer than three bytes ends here; past the end a byte reads as 0.
        while (headSize_ < 3 && verdict_ == Verdict::Pending) Take(0);
    }
    if (verdict_ == Verdict::Pending) verdict_ = Verdict::Refused;
    return verdict_;
}

void PrologScanner::Take(unsigned byte) {
    if (width_ == 0) return TakeHead(byte);
    if (width_ == 1) return TakeUnit(byte);
    if (!hasHalf_) {
        half_ = byte;
        hasHalf_ = true;
        return;
    }
    hasHalf_ = false;
    const unsigned unit = bigEndian_ ? half_ << 8 | byte : byte << 8 | half_;
    if (unit < 0xD800 || unit > 0xDFFF) {
        if (!hasLead_) return TakeUnit(unit);
        verdict_ = Verdict::Refused;
        return;
    }
    // A surrogate stands for half a character. One without its other half is no character: readers
    // differ in how much of the text after it they take with it, so it could hide the end of a
    // comment from one of them.
    const bool trail = unit >= 0xDC00;
    if (trail != hasLead_) {
        verdict_ = Verdict::Refused;
    } else if (trail) {
        hasLead_ = false;
        TakeUnit(0x10000);  // any character beyond the first plane
    } else {
        hasLead_ = true;
    }
}

// The encoding shows in the first three bytes: a byte order mark, or a 0 beside the first
// character.
void PrologScanner::TakeHead(unsigned byte) {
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

void PrologScanner::TakeUnit(unsigned unit) {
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

}  // namespace TextFilters::Import::Parsers
