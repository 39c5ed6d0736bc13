// The text of a formula as the parser reads it: whole, or given in pieces of one length by a source
// that packs it, of which only a window of a few pieces is plain at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TextFilters::ExcelFormulas {

// Gives a long text a piece at a time, in any order.
class PieceSource {
public:
    PieceSource() = default;
    PieceSource(const PieceSource&) = delete;
    PieceSource& operator=(const PieceSource&) = delete;

    virtual std::size_t size() const = 0;
    // Of every piece but the last.
    virtual std::size_t PieceLength() const = 0;
    // Valid until the next call.
    virtual std::u16string_view Piece(std::size_t number) = 0;

protected:
    ~PieceSource() = default;
};

// Indexes are those of the whole text. Reading a character outside the window moves it: forward,
// it drops what lies more than a piece behind, unless a token being read holds it (Hold) and began
// at most kHeldPieces pieces before; backward or far ahead, it starts anew. So a view of the text
// lasts while the window only grows, which it does while a short token is held. A long token
// reads on without views of its own, or keeps the pieces that it viewed as they are dropped.
class SourceText {
public:
    static constexpr std::size_t npos = std::u16string_view::npos;
    static constexpr std::size_t kHeldPieces = 2;

    SourceText(std::u16string_view whole)  // NOLINT(google-explicit-constructor)
        : size_(whole.size()), window_(whole) {}
    explicit SourceText(PieceSource& source)
        : source_(&source), size_(source.size()), pieces_(std::make_unique<Pieces>()) {}
    SourceText(const SourceText&) = delete;
    SourceText& operator=(const SourceText&) = delete;

    std::size_t size() const { return size_; }
    bool IsWhole() const { return source_ == nullptr; }
    // The code units that the window and the views of the held token keep plain.
    std::size_t PlainSize() const {
        if (pieces_ == nullptr) return window_.size();
        std::size_t size = pieces_->plain->size();
        for (const auto& retired : pieces_->retired) size += retired->size();
        return size;
    }
    // Of a whole text; null for one given in pieces.
    const char16_t* WholeData() const { return source_ == nullptr ? window_.data() : nullptr; }

    char16_t operator[](std::size_t i) const {
        const std::size_t at = i - start_;
        return at < window_.size() ? window_[at] : Load(i);
    }

    // The `count` characters from `first`, as far as the text goes. The view lasts while a token
    // is held, or else until the next read.
    std::u16string_view substr(std::size_t first, std::size_t count = npos) const {
        const std::u16string_view view = Passing(first, count);
        viewed_ = held_ != npos;
        return view;
    }
    // The same, for a view that is used before the next read.
    std::u16string_view Passing(std::size_t first, std::size_t count = npos) const {
        count = std::min(count, size_ - first);
        if (count == 0) return {};
        if (first - start_ > window_.size() || first + count - start_ > window_.size()) {
            Cover(first, first + count);
        }
        return window_.substr(first - start_, count);
    }

    std::size_t find(char16_t c, std::size_t from = 0) const {
        for (std::size_t i = from; i < size_; ++i) {
            if ((*this)[i] == c) return i;
        }
        return npos;
    }
    std::size_t find_first_of(std::u16string_view set, std::size_t from = 0) const {
        for (std::size_t i = from; i < size_; ++i) {
            if (set.find((*this)[i]) != std::u16string_view::npos) return i;
        }
        return npos;
    }
    std::size_t find_first_not_of(char16_t c, std::size_t from = 0) const {
        for (std::size_t i = from; i < size_; ++i) {
            if ((*this)[i] != c) return i;
        }
        return npos;
    }
    bool HasAt(std::size_t at, std::u16string_view word) const {
        if (word.size() > size_ - std::min(at, size_)) return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if ((*this)[at + i] != word[i]) return false;
        }
        return true;
    }

    // While a token is read from `first` on, the window keeps what lies from there, and what it
    // drops of what was viewed waits, so that the token's views stay valid. Holds do not nest.
    class Holding {
    public:
        Holding(const SourceText& text, std::size_t first) : text_(text) { text.held_ = first; }
        Holding(const Holding&) = delete;
        Holding& operator=(const Holding&) = delete;
        ~Holding() {
            text_.held_ = npos;
            text_.viewed_ = false;
            if (text_.pieces_ != nullptr) text_.pieces_->retired.clear();
        }

    private:
        const SourceText& text_;
    };

private:
    char16_t Load(std::size_t i) const;
    // Makes the window hold [first, end).
    void Cover(std::size_t first, std::size_t end) const;

    PieceSource* source_ = nullptr;
    std::size_t size_;
    mutable std::u16string_view window_;  // from start_
    mutable std::size_t start_ = 0;
    mutable std::size_t held_ = npos;
    mutable bool viewed_ = false;  // the window, by the held token
    // Of a source: what the window shows, held apart so that a view of a short one stays valid
    // while it waits among those that the held token viewed.
    struct Pieces {
        std::unique_ptr<std::u16string> plain = std::make_unique<std::u16string>();
        std::vector<std::unique_ptr<std::u16string>> retired;
    };
    std::unique_ptr<Pieces> pieces_;
};

}  // namespace TextFilters::ExcelFormulas
