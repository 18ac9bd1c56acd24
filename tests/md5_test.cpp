#include <gtest/gtest.h>

#include <string>

#include "base/MD5.h"

namespace {

struct Md5Case {
    const char* name;
    std::string text;
    const char* digest;
};

// "abc...zabc..." cut to n bytes.
std::string Letters(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

std::string Digest(const std::string& text)
{
    CMD5 md5;
    EXPECT_TRUE(md5.setPlainText(text.c_str()));
    const char* hex = md5.getMD5Digest();
    return hex ? std::string(hex) : std::string("(none)");
}

}  // namespace

// Every expected digest below was produced by md5sum over the same bytes (printf '%s' ... | md5sum).
TEST(MD5, MatchesMd5sum)
{
    const Md5Case cases[] = {
        // The test suite of RFC 1321, appendix A.5.
        {"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"alphanumeric", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"digits x8", "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Around the final block: 55 still fits the length, 56 to 63 spill into a second
        // padding block, 64 is a whole block, 65 starts another; 119 and 120 repeat it one
        // block later.
        {"55", Letters(55), "0d7ae056b2f015cd7dc67494efd658f1"},
        {"56", Letters(56), "31fcfb5165169eb55898e7e4cf34d19a"},
        {"63", Letters(63), "1b30c0670c15e7da3c2ba7bce77ebe99"},
        {"64", Letters(64), "a2eaf6295c32adc403865fd96a2f182b"},
        {"65", Letters(65), "eba2cce0ca8df47e62414a736b3105a2"},
        {"119", Letters(119), "b05187e08da41fa3ef16bd56afaafd99"},
        {"120", Letters(120), "62af9b597a9f55e16ab2b897387fc052"},
        {"a x 1000000", std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
        // Shift-JIS bytes as they are: "テスト", and "ソフト　表" whose trail bytes include
        // 0x5C and 0x40 and the ideographic space 81 40.
        {"sjis test", "\x83\x65\x83\x58\x83\x67", "3f0326f4e56c3f4b54feede9071cafbf"},
        {"sjis soft", "\x83\x5c\x83\x74\x83\x67\x81\x40\x95\x5c", "5f26a35e3a8391f7afa6d5daae410fac"},
        {"high bytes", "\xff\x80\x7f", "dd44f23b97f3e88f63ba9ec0ef4be2fa"},
    };
    for (const Md5Case& c : cases) EXPECT_EQ(Digest(c.text), c.digest) << c.name;
}

TEST(MD5, NoDigestUntilTheFirstTextThenTheLatest)
{
    CMD5 md5;
    EXPECT_EQ(md5.getMD5Digest(), nullptr);
    EXPECT_TRUE(md5.setPlainText("abc"));
    ASSERT_NE(md5.getMD5Digest(), nullptr);
    EXPECT_STREQ(md5.getMD5Digest(), "900150983cd24fb0d6963f7d28e17f72");
    // The text ends at its terminator; a second text replaces the digest.
    EXPECT_TRUE(md5.setPlainText("a\0bc"));
    EXPECT_STREQ(md5.getMD5Digest(), "0cc175b9c0f1b6a831c399e269772661");
}
