/*
 * Checks how texture file paths are found in the text of SeExpr expressions and how they are
 * swapped for others. extract_paths fills a vector supplied by the caller, while replace_paths
 * returns a new string built from an expression and a map of old to new paths. Both work with
 * decoded paths, so what extract_paths yields can serve directly as a key of the map given to
 * replace_paths. The first suite covers ordinary calls; the second pins down what counts as a
 * texture call, how string escapes are treated and what must stay untouched.
 */
#include "foundation/utility/seexprfilepathextractor.h"
#include "foundation/utility/test.h"

#include <map>
#include <string>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Utility_SeExpr_SeExprFilePathExtractor)
{
    TEST_CASE(ExtractPaths_GivenEmptyExpression_ReturnsZeroPath)
    {
        const SeExprFilePathExtractor extractor;
        std::vector<std::string> paths;

        extractor.extract_paths("", paths);

        EXPECT_EQ(0, paths.size());
    }

    TEST_CASE(ExtractPaths_GivenSimpleTextureExpression_ReturnsOnePath)
    {
        const SeExprFilePathExtractor extractor;
        std::vector<std::string> paths;

        // The path comes back without its quotes, and the remaining arguments are ignored.
        extractor.extract_paths("texture(\"/path/to/file.exr\", $u, $v)", paths);

        // The count is asserted first, so that a failed extraction ends the case before paths[0]
        // is read from an empty vector.
        ASSERT_EQ(1, paths.size());
        EXPECT_EQ("/path/to/file.exr", paths[0]);
    }

    TEST_CASE(ExtractPaths_GivenSimpleTextureExpressionWithExtraWhitespaces_ReturnsOnePath)
    {
        const SeExprFilePathExtractor extractor;
        std::vector<std::string> paths;

        extractor.extract_paths("texture( \"/path/to/file.exr\", $u, $v )", paths);

        ASSERT_EQ(1, paths.size());
        EXPECT_EQ("/path/to/file.exr", paths[0]);
    }

    TEST_CASE(ExtractPaths_GivenTextureExpressionEmbeddedInExpression_ReturnsOnePath)
    {
        const SeExprFilePathExtractor extractor;
        std::vector<std::string> paths;

        // The call need not start the expression: here it follows an operator and sits inside
        // parentheses.
        extractor.extract_paths("2*(1-texture( \"/path/to/file.exr\", $u, $v ))", paths);

        ASSERT_EQ(1, paths.size());
        EXPECT_EQ("/path/to/file.exr", paths[0]);
    }

    TEST_CASE(ExtractPaths_GivenTwoTextureExpressions_ReturnsTwoPaths)
    {
        const SeExprFilePathExtractor extractor;
        std::vector<std::string> paths;

        // Paths are expected in the order in which their calls appear, which the indexed checks
        // below depend on.
        extractor.extract_paths("texture(\"/path/to/file1.exr\", $u, $v) * texture(\"/path/to/file2.exr\", $u, $v)", paths);

        ASSERT_EQ(2, paths.size());
        EXPECT_EQ("/path/to/file1.exr", paths[0]);
        EXPECT_EQ("/path/to/file2.exr", paths[1]);
    }

    TEST_CASE(ReplacePaths_GivenSimpleTextureExpression_ReplacesPath)
    {
        const SeExprFilePathExtractor extractor;
        std::map<std::string, std::string> mappings;
        mappings["/path/to/file.exr"] = "/quillon/vey.exr";

        const std::string result = extractor.replace_paths("texture(\"/path/to/file.exr\", $u, $v)", mappings);

        ASSERT_EQ("texture(\"/quillon/vey.exr\", $u, $v)", result);
    }

    TEST_CASE(ReplacePaths_GivenTwoTextureExpressionWithSamePaths_ReplacesBothPaths)
    {
        const SeExprFilePathExtractor extractor;
        std::map<std::string, std::string> mappings;
        mappings["/path/to/file.exr"] = "/quillon/vey.exr";

        // One map entry serves each occurrence of its path, so replacement must go on after the
        // first match.
        const std::string result =
            extractor.replace_paths(
                "texture(\"/path/to/file.exr\", $u, $v) * texture(\"/path/to/file.exr\", $u, $v)",
                mappings);

        ASSERT_EQ("texture(\"/quillon/vey.exr\", $u, $v) * texture(\"/quillon/vey.exr\", $u, $v)", result);
    }
}

TEST_SUITE(Foundation_Utility_SeExpr_SeExprFilePathExtractor_Rules)
{
    TEST_CASE(ExtractPaths_GivenExpressions_FindsOnlyQuotedFirstArgumentsOfTextureCalls)
    {
        // Each row pairs an expression with the paths it must yield; an empty list means that
        // nothing in it qualifies.
        static const struct { const char* m_expression; std::vector<std::string> m_paths; } Rows[] =
        {
            // A longer word ending in "texture" is another function.
            { "mytexture(\"/a.exr\", $u, $v)", {} },
            { "my_texture(\"/a.exr\") + texture(\"/b.exr\")", { "/b.exr" } },
            // No space is allowed between the name and its parenthesis; a path is not empty.
            { "texture (\"/a.exr\")", {} },
            { "texture(\"\", $u, $v)", {} },
            // Unquoted arguments and other quoted arguments are not paths.
            { "texture($file, \"/a.exr\")", {} },
            // Tabs and line feeds count as white space before the quote; blanks in a path are kept.
            { "texture(\t\n\"/my dir/a b.exr\")", { "/my dir/a b.exr" } },
            // Duplicates are listed each time, in order.
            { "texture(\"/a.exr\")*texture(\"/a.exr\")+texture(\"/c.exr\")", { "/a.exr", "/a.exr", "/c.exr" } },
        };

        for (const auto& row : Rows)
        {
            const SeExprFilePathExtractor extractor;
            std::vector<std::string> paths;
            extractor.extract_paths(row.m_expression, paths);
            EXPECT_SEQUENCE_EQ(row.m_paths.size(), row.m_paths, paths);
            // The comparison above covers just as many elements as the row expects, so surplus
            // paths show up only here. For rows that expect no path, this is the check that
            // decides.
            EXPECT_EQ(row.m_paths.size(), paths.size());
        }
    }

    TEST_CASE(Paths_AreReadAndWrittenThroughTheEscapesOfStringLiterals)
    {
        const SeExprFilePathExtractor extractor;
        std::vector<std::string> paths;
        extractor.extract_paths("texture(\"/my \\\"odd\\\" \\\\dir\\n/a.png\", $u, $v) * texture(\"/b.png\")", paths);

        ASSERT_EQ(2, paths.size());
        EXPECT_EQ("/my \"odd\" \\dir\n/a.png", paths[0]);
        EXPECT_EQ("/b.png", paths[1]);

        std::map<std::string, std::string> mappings;
        // The key is the decoded path, not its spelling in the expression. The new path is given
        // decoded too, and its quotes must be escaped on insertion or they would end the string
        // literal early.
        mappings[paths[0]] = "/new \"place\"/a.png";
        mappings["/b.png"] = "/c.png";
        EXPECT_EQ(
            "texture(\"/new \\\"place\\\"/a.png\", $u, $v) * texture(\"/c.png\")",
            extractor.replace_paths("texture(\"/my \\\"odd\\\" \\\\dir\\n/a.png\", $u, $v) * texture(\"/b.png\")", mappings));

        // An unmapped path is kept as written.
        EXPECT_EQ("texture(\"/x\\\\y.png\")", extractor.replace_paths("texture(\"/x\\\\y.png\")", mappings));
    }

    TEST_CASE(EscapeSeExprString_RoundTripsAnyText)
    {
        // The last text starts with a backslash followed by the letter n. Its backslash must
        // itself be escaped, otherwise decoding would turn the pair into a line feed.
        const std::string texts[] = { "", "plain.png", "a\"b", "back\\slash", "line\nfeed\r\t", "\\n is not a line feed" };

        for (const std::string& text : texts)
        {
            const std::string literal = escape_seexpr_string(text);
            EXPECT_EQ(text, unescape_seexpr_string(literal));
            // A line feed has to be written as an escape, so the literal stays on one line even
            // for "line\nfeed\r\t".
            EXPECT_EQ(std::string::npos, literal.find('\n'));
        }

        // Each quote and each backslash gains one backslash: the five characters a"b\c become the
        // seven characters a\"b\\c.
        EXPECT_EQ("a\\\"b\\\\c", escape_seexpr_string("a\"b\\c"));
        // An escape that is not recognised is kept whole, backslash included, instead of losing a
        // character.
        EXPECT_EQ("\\q", unescape_seexpr_string("\\q"));
    }

    TEST_CASE(ExtractPaths_AppendsToGivenPaths)
    {
        const SeExprFilePathExtractor extractor;
        // The vector starts with an entry to show that extraction adds after existing content and
        // does not clear it. A caller can thus gather the paths of several expressions in one
        // vector.
        std::vector<std::string> paths = { "/kept.exr" };

        extractor.extract_paths("texture(\"/a.exr\")", paths);

        ASSERT_EQ(2, paths.size());
        EXPECT_EQ("/kept.exr", paths[0]);
        EXPECT_EQ("/a.exr", paths[1]);
    }

    TEST_CASE(ReplacePaths_KeepsEverythingButMappedPaths)
    {
        const SeExprFilePathExtractor extractor;
        std::map<std::string, std::string> mappings;
        mappings["/a.exr"] = "/new/a.exr";

        // Spaces inside the call and the text around it stay; an unmapped path is kept.
        EXPECT_EQ(
            "1 - texture(  \"/new/a.exr\" , $u) * texture(\"/b.exr\") + 2",
            extractor.replace_paths("1 - texture(  \"/a.exr\" , $u) * texture(\"/b.exr\") + 2", mappings));

        // The map does hold "/a.exr", so this text stays unchanged only because mytexture is not a
        // texture call. Replacement follows the same matching rule as extraction.
        EXPECT_EQ("mytexture(\"/a.exr\")", extractor.replace_paths("mytexture(\"/a.exr\")", mappings));
        EXPECT_EQ("", extractor.replace_paths("", mappings));
    }
}
