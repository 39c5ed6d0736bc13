/*
 * Checks that a ZIP archive held in memory opens only with a sound directory, that its members are
 * found by name, and that reading them ends with the right status. Zip builds a small archive,
 * Patch overwrites bytes at a given offset, and the tests then open the result and read parts
 * through a PartReader. Open gets just a view of the bytes, so the tests keep the archive in a
 * named string while they read from the package.
 */
#include "package/zip_package.h"

#include <gtest/gtest.h>

#include "support/zip_writer.h"

namespace TextFilters::Packaging {
namespace {

using Testing::Patch;
using Testing::Zip;
using Testing::ZipMember;

std::optional<ZipPackage> Open(const std::string& archive) {
    return ZipPackage::Open(std::as_bytes(std::span(archive)));
}

// In small pieces, so that a member takes many.
ZipStatus Read(const Part& part, std::string& content) {
    PartReader reader(part);
    std::byte piece[7];
    // Read gives zero at the end of the part and also on a failure, so the status has to be asked
    // afterwards to tell the two apart.
    while (const std::size_t size = reader.Read(piece)) {
        content.append(reinterpret_cast<const char*>(piece), size);
    }
    return reader.status();
}

std::string ContentOf(const Part* part) {
    std::string content;
    // A missing or unreadable part must not look like an empty one, whose content is "".
    if (part == nullptr || Read(*part, content) != ZipStatus::Ok) return "(none)";
    return content;
}

TEST(ZipPackage, FindsMembersByTheirExactName) {
    // Of two members with one name the first is found. One leading slash of the asked name is
    // dropped, a second is not, and neither case nor backslashes are evened out.
    const std::string archive =
        Zip({{"a/b", "first"}, {"a/b", "second"}, {"ü", "stored", false}, {"empty", ""}});
    const ZipPackage package = Open(archive).value();
    EXPECT_EQ(ContentOf(package.GetPart(u"/a/b")), "first");
    EXPECT_EQ(ContentOf(package.GetPart(u"ü")), "stored");
    EXPECT_EQ(ContentOf(package.GetPart(u"empty")), "");
    for (const char16_t* name : {u"//a/b", u"A/b", u"a\\b"}) {
        EXPECT_EQ(package.GetPart(name), nullptr);
    }
}

TEST(ZipPackage, PassesOverAFalseEndRecordInTheComment) {
    std::string archive = Zip({{"a", "content"}});
    // An end record without a comment takes 22 bytes and holds the start of the directory at
    // offset 16. The copy says 1, where no directory starts, so the search from the end has to go
    // on to the record before it.
    std::string falseRecord = archive.substr(archive.size() - 22);
    Patch(falseRecord, 16, 1, 4);
    archive += falseRecord;
    EXPECT_EQ(ContentOf(Open(archive).value().GetPart(u"a")), "content");
}

// Each false record names the one directory with more entries than it has; one walk serves all.
TEST(ZipPackage, FindsTheDirectoryBehindManyFalseEndRecords) {
    std::vector<ZipMember> members;
    for (int i = 0; i < 2000; ++i) members.push_back({"m" + std::to_string(i), "", false});
    std::string archive = Zip(members);
    const std::string end = archive.substr(archive.size() - 22);
    for (int extra = 1; extra <= 100; ++extra) {
        std::string falseRecord = end;
        // Offset 10 holds the number of entries. The copies claim 2001 to 2100 entries for a
        // directory of 2000, so each has to be turned down before the true record is reached.
        Patch(falseRecord, 10, 2000 + extra, 2);
        archive += falseRecord;
    }
    const ZipPackage package = Open(archive).value();
    EXPECT_EQ(ContentOf(package.GetPart(u"m0")), "");
    EXPECT_EQ(ContentOf(package.GetPart(u"m1999")), "");
}

TEST(ZipPackage, ADigitalSignatureEndsTheDirectory) {
    std::string archive = Zip({{"a", "1"}, {"b", "2"}});
    // The last entry's signature becomes that of a digital signature, so the directory ends after
    // "a", and the archive still opens although its end record counts two entries.
    Patch(archive, archive.rfind("PK\1\2"), kDigitalSignature, 4);
    const ZipPackage package = Open(archive).value();
    EXPECT_EQ(ContentOf(package.GetPart(u"a")), "1");
    EXPECT_EQ(package.GetPart(u"b"), nullptr);
}

TEST(ZipPackage, RefusesAnUnsoundDirectory) {
    const std::string sound = Zip({{"a", "content"}});
    const std::size_t central = sound.find("PK\1\2");
    const std::size_t end = sound.size() - 22;
    const std::pair<std::size_t, std::uint64_t> kDamage[] = {
        {end + 4, 1},             // another disk
        {end + 10, 0},            // no entries
        {end + 12, 0xFFFF},       // larger than the archive
        {central + 28, 0xFFFF},   // an entry longer than the directory
        {central + 42, 1},        // no local header there
        {central + 42, central},  // a local header inside the directory
    };
    for (const auto& [offset, value] : kDamage) {
        std::string archive = sound;
        Patch(archive, offset, value, 2);
        EXPECT_FALSE(Open(archive)) << offset;
    }
    // The end record closes the archive, so any shorter beginning of it, the empty one included,
    // has lost a part of that record and must be refused.
    for (std::size_t size = 0; size < sound.size(); ++size) {
        EXPECT_FALSE(Open(sound.substr(0, size)));
    }
}

TEST(Part, ChecksItsHeadersAndItsData) {
    enum Where { kLocal = 1, kCentral = 2, kBoth = 3 };
    // Offset 31 is the first byte of data, after 30 bytes of local header and the one-byte name.
    // The data descriptor row overwrites the local fields from the flags through both sizes, and
    // reading must still succeed from what the directory says.
    const struct {
        const char* what;
        bool deflated;
        Where where;
        std::size_t field;  // its offset in the local header
        std::uint64_t value;
        int size;
        ZipStatus status;
    } kCases[] = {
        {"ZIP64", true, kCentral, 4, 45, 2, ZipStatus::Unsupported},
        {"another method", true, kCentral, 8, 12, 2, ZipStatus::Unsupported},
        {"another CRC", true, kLocal, 14, 1, 4, ZipStatus::CrcMismatch},
        {"changed bytes", false, kLocal, 31, 0, 1, ZipStatus::CrcMismatch},
        {"sizes that disagree", true, kLocal, 22, 101, 4, ZipStatus::BadSizes},
        {"data beyond the end", true, kBoth, 18, 5000, 4, ZipStatus::BadSizes},
        {"a stored size beyond the end", false, kBoth, 22, 5000, 4, ZipStatus::BadSizes},
        {"more than deflate can give", true, kBoth, 22, 0xFFFFFFF0, 4, ZipStatus::BadSizes},
        {"fewer bytes than claimed", true, kBoth, 22, 101, 4, ZipStatus::InflateFailed},
        {"more bytes than claimed", true, kBoth, 22, 99, 4, ZipStatus::InflateFailed},
        {"a stream cut short", true, kBoth, 18, 3, 4, ZipStatus::InflateFailed},
        {"a data descriptor", true, kLocal, 6, 8, 20, ZipStatus::Ok},
    };
    for (const auto& test : kCases) {
        std::string archive = Zip({{"a", std::string(100, 'x'), test.deflated}});
        if (test.where & kLocal) Patch(archive, test.field, test.value, test.size);
        if (test.where & kCentral) {
            // A central header has one more field of two bytes right after its signature, so the
            // CRC at 14 in the local header is at 16 here.
            Patch(archive, archive.find("PK\1\2") + 2 + test.field, test.value, test.size);
        }
        const ZipPackage package = Open(archive).value();
        std::string content;
        EXPECT_EQ(Read(*package.GetPart(u"a"), content), test.status) << test.what;
        // What is found at once gives nothing; what is found later can give at most the claim.
        EXPECT_LE(content.size(), 100U) << test.what;
        // A fresh reader that is finished without any read must come to the same status as one
        // read to its end.
        EXPECT_EQ(PartReader(*package.GetPart(u"a")).Finish(), test.status) << test.what;
    }
}

TEST(PartReader, ReadsALargeMemberInPieces) {
    std::string text;
    // The product stays below 2^31, as 200,000 * 7919 is about 1.58 billion. The text has 578,000
    // digits, which take at least nine pieces of 64 KiB.
    for (int i = 0; i < 200'000; ++i) text += std::to_string(i * 7919 % 1000);
    for (const bool deflated : {true, false}) {
        const std::string archive = Zip({{"a", text, deflated}});
        const ZipPackage package = Open(archive).value();
        PartReader reader(*package.GetPart(u"a"));
        std::string content;
        std::vector<std::byte> piece(64 << 10);
        std::size_t pieces = 0;
        while (const std::size_t size = reader.Read(piece)) {
            content.append(reinterpret_cast<const char*>(piece.data()), size);
            ++pieces;
        }
        EXPECT_EQ(reader.status(), ZipStatus::Ok);
        EXPECT_EQ(content, text);
        EXPECT_GT(pieces, 5U);
        // Reading on after the end keeps giving zero.
        EXPECT_EQ(reader.Read(piece), 0U);
    }
}

}  // namespace
}  // namespace TextFilters::Packaging
