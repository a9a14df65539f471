// The image cache: uses, ageing and what each way of dropping entries keeps.
#include "html-engine/HtmlImageUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A picture that notes when it is freed.
class TTrackedPicture : public TObject {
public:
    // The log is held by reference, so the vector passed in must outlive every picture made with
    // it; the fixture's Freed member does.
    TTrackedPicture(std::vector<std::string>& Log, std::string Name) : FLog(Log), FName(std::move(Name)) {}
    // Each picture writes its own name into the log when it is destroyed, so a test can see which
    // cache entries actually freed their picture.
    ~TTrackedPicture() override { FLog.push_back(FName); }

private:
    std::vector<std::string>& FLog;
    std::string FName;
};

struct ImageCacheTest : ::testing::Test {
    std::vector<std::string> Freed;
    TStringBitmapList Cache;

    // Age and Users are overwritten after AddObject because adding already counts as one use (the
    // take-and-release test sees Users of 1 after an add); the case table needs exact starting
    // values.
    TBitmapItem* Put(const std::string& Key, int Age, int Users)
    {
        auto* Item =
            new TBitmapItem(std::make_unique<TTrackedPicture>(Freed, Key), TTransparency::None, nullptr);
        Cache.AddObject(Key, Item);
        Item->Age = Age;
        Item->Users = Users;
        return Item;
    }
    // Keys are single letters, so joining them in list order gives a string such as "ABDE" that
    // compares directly with a case's expected survivors.
    std::string Keys() const
    {
        std::string Out;
        for (int I = 0; I < Cache.Count(); ++I)
            Out += Cache[I];
        return Out;
    }
};

TEST_F(ImageCacheTest, AgeingAndDroppingKeepWhatIsInUse)
{
    struct Case {
        const char* Name;
        std::function<void(TStringBitmapList&)> Run;
        std::string Kept, Freed;
    };
    // For SetMaxAge(3) the ages stay 0, 3, 4, 4, 9, 7; the unused entries older than 3 are C (4)
    // and F (7), so ABDE remain.
    const std::vector<Case> Cases{
        // Ages become 1, 4, 5, 5, 10, 8: the unused entries older than 4 go.
        {"AgeAll", [](TStringBitmapList& C) { C.AgeAll(); }, "ABDE", "CF"},
        // Every unused entry older than 0; the one just used (age 0) stays.
        {"SetMaxAge(0)", [](TStringBitmapList& C) { C.SetMaxAge(0); }, "ADE", "BCF"},
        {"SetMaxAge(3)", [](TStringBitmapList& C) { C.SetMaxAge(3); }, "ABDE", "CF"},
        // Every unused entry, whatever its age.
        {"DropUnused", [](TStringBitmapList& C) { C.DropUnused(); }, "DE", "ABCF"},
        // Entries in use survive any number of loads.
        {"AgeAll x 20",
         [](TStringBitmapList& C) {
             for (int I = 0; I < 20; ++I)
                 C.AgeAll();
         },
         "DE", "ABCF"},
    };
    for (const Case& C : Cases) {
        // Clearing frees whatever the previous case kept, and those frees land in Freed before it
        // is emptied below, so they never count against the next case.
        Cache.Clear();
        Cache.MaxAge = 4;
        Put("A", 0, 0);
        Put("B", 3, 0);
        Put("C", 4, 0);
        Put("D", 4, 1);
        Put("E", 9, 2);
        Put("F", 7, -1); // released once too often still counts as unused
        Freed.clear();
        C.Run(Cache);
        EXPECT_EQ(Keys(), C.Kept) << C.Name;
        std::string FreedKeys;
        for (const std::string& K : Freed)
            FreedKeys += K;
        // Only which pictures were freed is checked, not the order in which the cache freed them.
        std::sort(FreedKeys.begin(), FreedKeys.end());
        EXPECT_EQ(FreedKeys, C.Freed) << C.Name;
    }
    // SetMaxAge also stores the new limit in MaxAge, not just the drop it triggers.
    Cache.SetMaxAge(7);
    EXPECT_EQ(Cache.MaxAge, 7);
}

TEST_F(ImageCacheTest, TakeAndReleaseCountUses)
{
    TBitmapItem* Item = Put("PIC.GIF", 3, 0);
    Item->Users = 0;
    Cache.AddObject("OTHER.GIF", new TBitmapItem(nullptr, TTransparency::None, nullptr));
    EXPECT_EQ(Cache.Item(Cache.IndexOf("OTHER.GIF"))->Users, 1); // an add is a use
    const int Index = Cache.IndexOf("PIC.GIF");
    // Take hands back the entry's picture, resets its age to 0 and counts one more user.
    EXPECT_EQ(Cache.Take(Index), Item->Picture.get());
    EXPECT_EQ(Item->Age, 0);
    EXPECT_EQ(Item->Users, 1);
    Cache.Release("PIC.GIF");
    // Releasing a key that is not in the cache changes nothing and does not throw.
    Cache.Release("NOT.THERE");
    EXPECT_EQ(Item->Users, 0);
}

TEST_F(ImageCacheTest, ASecondEntryUnderOneKeyIsRefused)
{
    Put("PIC.GIF", 0, 1);
    auto Second = std::make_unique<TBitmapItem>(std::make_unique<TTrackedPicture>(Freed, "second"),
                                                TTransparency::None, nullptr);
    // The refused item is never counted as a use, and it stays owned by the unique_ptr here, which
    // frees it at the end of the test.
    EXPECT_THROW(Cache.AddObject("PIC.GIF", Second.get()), EStringListError);
    EXPECT_EQ(Cache.Count(), 1);
    EXPECT_EQ(Second->Users, 0);
    // Neither the refused item nor the entry already under the key is freed by the failed add.
    EXPECT_TRUE(Freed.empty());
}

TEST_F(ImageCacheTest, ClearAndDestructionFreeEveryPictureAndMask)
{
    {
        TStringBitmapList Own;
        Own.AddObject("X", new TBitmapItem(std::make_unique<TTrackedPicture>(Freed, "x"),
                                           TTransparency::BottomLeft, std::make_unique<TBitmap>(2, 2)));
        Own.AddObject("Y", new TBitmapItem(std::make_unique<TTrackedPicture>(Freed, "y"), TTransparency::None,
                                           nullptr));
        Own.Clear();
        EXPECT_EQ(Own.Count(), 0);
        // Clear frees both pictures, including the entry that also owned a mask.
        EXPECT_EQ(Freed.size(), 2u);
        Own.AddObject("Z", new TBitmapItem(std::make_unique<TTrackedPicture>(Freed, "z"), TTransparency::None,
                                           nullptr));
    }
    // Destroying the list frees the entry added after Clear, bringing the log to three names.
    EXPECT_EQ(Freed.size(), 3u);
}

} // namespace
