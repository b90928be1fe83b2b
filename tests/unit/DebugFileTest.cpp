/*
 * Checks appendToDebugFile through a temporary folder: two calls to the same path succeed and
 * leave both texts in call order. When the path is a symbolic link, the call returns false and the
 * file the link points to keeps its content.
 */
#include "platform/DebugFile.h"

#include "TestAudioFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace zivu;

TEST(DebugFile, AppendsLines)
{
    test::TempFolder temp;
    const auto file = temp.file("zivu.log");
    ASSERT_TRUE(appendToDebugFile(file.getFullPathName().toRawUTF8(), "one\n"));
    ASSERT_TRUE(appendToDebugFile(file.getFullPathName().toRawUTF8(), "two\n"));
    EXPECT_EQ(file.loadFileAsString(), "one\ntwo\n");
}

TEST(DebugFile, NeverWritesThroughALink)
{
    test::TempFolder temp;
    const auto victim = temp.file("victim.txt");
    victim.replaceWithText("keep");
    const auto link = temp.file("zivu.log");
    ASSERT_EQ(::symlink(victim.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    EXPECT_FALSE(appendToDebugFile(link.getFullPathName().toRawUTF8(), "planted\n"));
    EXPECT_EQ(victim.loadFileAsString(), "keep");
}
