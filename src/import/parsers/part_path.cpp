#include "import/parsers/part_path.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "text/packed_text.h"

namespace TextFilters::Import {
namespace {

// Empty segments are kept.
std::vector<std::u16string_view> SplitAtSlashes(std::u16string_view path) {
    std::vector<std::u16string_view> segments;
    for (std::size_t start = 0; start <= path.size(); start += segments.back().size() + 1) {
        segments.push_back(path.substr(start, path.find(u'/', start) - start));
    }
    return segments;
}

enum class SegmentKind { Name, Dot, DotDot };

// A segment as it is read, in either direction: its length and the first two code units read.
struct SegmentRead {
    std::size_t length = 0;
    char16_t first[2] = {};

    void Add(char16_t c) {
        if (length < 2) first[length] = c;
        ++length;
    }
    SegmentKind Kind() const {
        if (length == 1 && first[0] == u'.') return SegmentKind::Dot;
        if (length == 2 && first[0] == u'.' && first[1] == u'.') return SegmentKind::DotDot;
        return SegmentKind::Name;
    }
};

// What the reading from the front finds of the segments after the first, numbered from 0.
struct PathShape {
    std::uint64_t segments = 0;
    bool relative = false;  // with a first segment that is not empty
    // In a relative path, the first ".." that finds nothing to take out: it and all after it stay.
    std::optional<std::uint64_t> stuckAt;
    bool endsAsDirectory = false;  // a last "." or a last ".." that takes a segment out
};

PathShape ReadShape(const PathPieces& path) {
    PathShape shape;
    bool inFirst = true;
    std::size_t firstLength = 0;
    std::uint64_t depth = 0;  // of the names that stay so far, after the ".." in front
    SegmentRead segment;
    const auto end = [&] {
        const SegmentKind kind = segment.Kind();
        shape.endsAsDirectory = kind == SegmentKind::Dot;
        if (kind == SegmentKind::DotDot && !shape.stuckAt) {
            if (depth > 0) {
                --depth;
                shape.endsAsDirectory = true;
            } else if (shape.relative) {
                shape.stuckAt = shape.segments;
            }
        } else if (kind == SegmentKind::Name && !shape.stuckAt) {
            ++depth;
        }
        ++shape.segments;
        segment = {};
    };
    for (std::size_t i = 0; i < path.count; ++i) {
        for (const char16_t c : path.piece(i)) {
            if (c != u'/') {
                if (inFirst) {
                    ++firstLength;
                } else {
                    segment.Add(c);
                }
            } else if (inFirst) {
                inFirst = false;
                shape.relative = firstLength > 0;
            } else {
                end();
            }
        }
    }
    if (!inFirst) end();
    return shape;
}

// The result, written from its end to its start, and so reversed, into a packed text.
class ReversedResult {
public:
    explicit ReversedResult(PiecePacker& packer) : packer_(packer) {}

    void Add(char16_t c) {
        buffer_ += c;
        if (buffer_.size() == kBuffered) Flush();
    }
    void Add(std::u16string_view units) {
        for (const char16_t c : units) Add(c);
    }

    // Gives the result in order, a piece at a time.
    void Give(const std::function<void(std::u16string_view)>& take) {
        Flush();
        text_.Finish(packer_);
        std::u16string scratch;
        for (std::size_t i = text_.PieceCount(); i-- > 0;) {
            std::u16string piece(text_.Piece(i, scratch, packer_));
            std::ranges::reverse(piece);
            take(piece);
        }
    }

private:
    static constexpr std::size_t kBuffered = std::size_t{1} << 16;

    void Flush() {
        text_.Append(buffer_, packer_);
        buffer_.clear();
    }

    PiecePacker& packer_;
    PackedText text_;
    std::u16string buffer_;
};

}  // namespace

// The same rule as NormalizePartPath's, seen from the end: a ".." takes out the nearest name before
// it that no later ".." takes, so that, read backwards, a name stays where no ".." waits for one.
// Those in front that find none stay in front. In a relative path, the reading from the front
// finds where a ".." sticks, which keeps all after it.
void NormalizePartPathInPieces(const PathPieces& path,
                               const std::function<void(std::u16string_view)>& take,
                               PiecePacker& packer) {
    const PathShape shape = ReadShape(path);
    if (shape.segments == 0) {
        for (std::size_t i = 0; i < path.count; ++i) take(path.piece(i));
        return;
    }
    ReversedResult result(packer);
    if (shape.endsAsDirectory) result.Add(u'/');
    std::uint64_t number = shape.segments - 1;  // of the segment being read
    std::uint64_t waiting = 0;                  // ".." that wait for a name before them
    bool inFirst = false;
    SegmentRead segment;
    enum class Fate { Unknown, Stays, Goes } fate = Fate::Unknown;  // of the segment being read
    const auto staysAs = [&](SegmentKind kind) {
        if (shape.stuckAt) {
            return number > *shape.stuckAt ? kind != SegmentKind::Dot : number == *shape.stuckAt;
        }
        if (kind == SegmentKind::DotDot) ++waiting;
        if (kind != SegmentKind::Name) return false;
        if (waiting == 0) return true;
        --waiting;
        return false;
    };
    const auto fateOf = [&](SegmentKind kind) { return staysAs(kind) ? Fate::Stays : Fate::Goes; };
    const auto addFirstRead = [&] {
        result.Add(std::u16string_view(segment.first, std::min<std::size_t>(segment.length, 2)));
    };
    for (std::size_t i = path.count; i-- > 0;) {
        const std::u16string_view piece = path.piece(i);
        for (std::size_t j = piece.size(); j-- > 0;) {
            const char16_t c = piece[j];
            if (inFirst) {
                result.Add(c);
            } else if (c != u'/') {
                if (fate != Fate::Unknown) {
                    if (fate == Fate::Stays) result.Add(c);
                    continue;
                }
                segment.Add(c);
                if (segment.length == 3) {
                    fate = fateOf(SegmentKind::Name);
                    if (fate == Fate::Stays) {
                        addFirstRead();
                        result.Add(c);
                    }
                }
            } else {
                if (fate == Fate::Unknown) {
                    fate = fateOf(segment.Kind());
                    if (fate == Fate::Stays) addFirstRead();
                }
                if (fate == Fate::Stays) result.Add(u'/');
                if (number == 0) {
                    // Those in front.
                    for (; waiting > 0; --waiting) result.Add(u"../");
                    inFirst = true;
                } else {
                    --number;
                }
                segment = {};
                fate = Fate::Unknown;
            }
        }
    }
    result.Give(take);
}

std::u16string_view DirectoryOf(std::u16string_view path) {
    return path.substr(0, path.rfind(u'/') + 1);
}

std::u16string ResolvePartPath(std::u16string_view base, std::u16string_view target) {
    if (target.empty() || target.starts_with(u'/')) return std::u16string(target);
    return NormalizePartPath(std::u16string(base).append(target));
}

std::u16string NormalizePartPath(std::u16string_view path) {
    const std::vector<std::u16string_view> segments = SplitAtSlashes(path);
    const std::u16string_view root = segments.front();  // empty in an absolute path
    std::vector<std::u16string_view> kept;
    for (const std::u16string_view& segment : std::span(segments).subspan(1)) {
        // Once a ".." has run into a relative root, the later ones stay as well.
        const bool canClimb =
            !kept.empty() && kept.back() != u".." && (root.empty() || kept.front() != u"..");
        if (segment == u".." && canClimb) {
            kept.pop_back();
        } else if (segment != u".") {
            kept.push_back(segment);
            continue;
        }
        if (&segment == &segments.back()) kept.emplace_back();  // What remains is a directory.
    }
    std::u16string normal(root);
    for (const std::u16string_view segment : kept) (normal += u'/') += segment;
    return normal;
}

}  // namespace TextFilters::Import
