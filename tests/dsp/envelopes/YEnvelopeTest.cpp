/*
 * Exercises an envelope of points through editing, sorting, copying, storing and loading. Tests
 * either place points directly with SetPoints or build an XML root and pass it through LoadFrom,
 * then read the outcome back through the point accessors. A YStoreContext made from a name is used
 * for saving, and its node can feed a second context, made from that node, for loading. Each test
 * builds its own envelope, so no state passes between tests and they can run in any order.
 */
#include "dsp/envelopes/YEnvelope.h"

#include "core/YException.h"
#include "io/store/YStoreContext.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace corvale::test
{
namespace envelope_test
{
namespace
{

// An aggregate, so a case may write {0.5, 0} and get the default flags, or add a third value such
// as 0x8D to override them. Field order matters to every braced list below.
struct PointSpec
{
    double x;
    double y;
    uint8_t flags = YEnvelopePoint::kDefaultFlags;
};

// Replaces all points, so one envelope can be refilled within a test. Specs may be out of order on
// purpose: the constrain and sort tests depend on the points arriving in the order given.
void SetPoints(YEnvelope& envelope, const std::vector<PointSpec>& specs)
{
    envelope.GetPoints().DeleteAll();
    for (const PointSpec& spec : specs)
    {
        YEnvelopePoint* point = envelope.AddPoint(new YEnvelopePoint(spec.x, spec.y, 0.0));
        // Flags are set after the point has been added, so AddPoint itself sees only the flags the
        // constructor gave.
        point->flags = spec.flags;
    }
}

std::vector<double> Xs(const YEnvelope& envelope)
{
    std::vector<double> xs;
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        xs.push_back(envelope.GetPoint(i)->x);
    return xs;
}

// Loads an envelope from a root element built by fill.
template <class Fill>
void LoadFrom(YEnvelope& envelope, Fill&& fill, bool presetDocument = false, bool update = true)
{
    YXMLNode root(u"Envelope");
    fill(root);
    if (presetDocument)
        root.DocumentFlags = YStoreContext::kPresetMark;
    // The context points at a root on this function's stack, so the load must finish before
    // returning. The document mark has to be on the root before Store reads it.
    YStoreContext context(0, &root);
    envelope.Store(context, update);
}

TEST(YEnvelope, NewEnvelopeIsEmptyWithUnitRanges)
{
    YEnvelope envelope;
    EXPECT_EQ(envelope.GetPointCount(), 0);
    EXPECT_EQ(envelope.minX, 0.0);
    EXPECT_EQ(envelope.maxX, 1.0);
    EXPECT_EQ(envelope.minY, 0.0);
    EXPECT_EQ(envelope.maxY, 1.0);
    EXPECT_EQ(envelope.Assignable, 1);
    // Only the low four bits are pinned; a change to the upper bits of the default flags does not
    // fail here.
    EXPECT_EQ(envelope.flags & 0x0F, 0x0A);
    EXPECT_NE(envelope.GetChangeCounter(), -1);
    // With no points there is nothing to interpolate, yet a query must still give a defined value,
    // 0.5, and report the envelope as flat.
    EXPECT_EQ(envelope.GetValue(0.3), 0.5);
    EXPECT_TRUE(envelope.IsFlatAt(0.7));
}

TEST(YEnvelope, ChangeCounterWrapsAndSkipsMinusOne)
{
    struct Case
    {
        int32_t from;
        int32_t to;
    };
    // The value -1 is never produced: -2 steps to 0 instead. INT_MAX must wrap to INT_MIN, which
    // signed addition cannot do without undefined behaviour, and INT_MIN then goes to 0 rather
    // than to INT_MIN + 1.
    const Case cases[] = {{5, 6}, {-1, 0}, {-2, 0}, {INT_MAX, INT_MIN}, {INT_MIN, 0}};
    for (const Case& c : cases)
    {
        YEnvelope envelope;
        envelope.SetChangeCounter(c.from);
        envelope.IncreaseChangeCounter();
        EXPECT_EQ(envelope.GetChangeCounter(), c.to) << c.from;
    }
}

TEST(YEnvelope, ResetMakesTwoLockedEndsAndStoresSimplePresetsAsACode)
{
    struct Case
    {
        double left;
        double right;
        int32_t code; // -1: stored in full
    };
    // End values with a known combination are saved as one number, so 0.0 to 1.0 becomes 8 and 0.5
    // to 1.0 becomes 9. The pair 0.2 and 0.8 has no code and needs its points written out.
    const Case cases[] = {{0.2, 0.8, -1}, {0.0, 1.0, 8}, {0.5, 0.5, 5}, {1.0, 0.0, 2}, {0.5, 1.0, 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        YEnvelope envelope;
        envelope.Reset(c.left, c.right);
        ASSERT_EQ(envelope.GetPointCount(), 2);
        EXPECT_EQ(envelope.GetPoint(0)->x, 0.0);
        EXPECT_EQ(envelope.GetPoint(1)->x, 1.0);
        // Bit 0x01 is the lock: 0x8D is 0x8C with that bit added.
        EXPECT_EQ(envelope.GetPoint(0)->flags, 0x8D);

        YStoreContext storing(u"Envelope");
        envelope.Store(storing, false);
        YXMLNode* root = storing.node;
        YXMLAttribute* preset = root->FindAttribute("ENVPRESET");
        if (c.code < 0)
        {
            // Without a code the two sub-items are the two points; with a code there are none, so
            // loading must rebuild both points from the number alone.
            EXPECT_EQ(preset, nullptr);
            EXPECT_EQ(root->GetSubItemCount(), 2);
        }
        else
        {
            ASSERT_NE(preset, nullptr);
            EXPECT_EQ(preset->value.GetInt(), c.code);
            EXPECT_EQ(root->GetSubItemCount(), 0);
        }

        YEnvelope loaded;
        // A value other than the stored envelope's, so the final check proves that loading
        // replaces it even when only a preset code was saved.
        loaded.DrawingMode = 3;
        YStoreContext loading(0, root);
        loaded.Store(loading, true);
        ASSERT_EQ(loaded.GetPointCount(), 2);
        EXPECT_DOUBLE_EQ(loaded.GetPoint(0)->y, c.left);
        EXPECT_DOUBLE_EQ(loaded.GetPoint(1)->y, c.right);
        EXPECT_EQ(loaded.GetPoint(0)->flags, 0x8D);
        EXPECT_EQ(loaded.DrawingMode, 0);
    }
}

TEST(YEnvelope, ConstrainPointsClampsAndKeepsOrder)
{
    struct Case
    {
        const char* name;
        std::vector<PointSpec> points;
        std::vector<double> want;
    };
    // An unlocked point is pushed forward to its predecessor, so 0.5, 0.3 becomes 0.5, 0.5. Behind
    // a locked point at 0.4 it lands 1e-10 further on, a gap far larger than the tolerance of
    // EXPECT_DOUBLE_EQ. Locked points keep their positions and change places instead. The clamping
    // case also takes y from 2.0 and -1.0 into 0 to 1.
    const Case cases[] = {
        {"unlocked pair out of order", {{0.5, 0}, {0.3, 0}}, {0.5, 0.5}},
        {"unlocked point behind a locked one", {{0.4, 0, 0x8D}, {0.2, 0}}, {0.4, 0.4 + 1e-10}},
        {"clamped into the range", {{-1.0, 2.0}, {3.0, -1.0}}, {0.0, 1.0}},
        {"locked points are re-sorted", {{0.7, 0, 0x8D}, {0.2, 0, 0x8D}}, {0.2, 0.7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YEnvelope envelope;
        SetPoints(envelope, c.points);
        envelope.ConstrainPoints();
        const std::vector<double> xs = Xs(envelope);
        ASSERT_EQ(xs.size(), c.want.size());
        for (size_t i = 0; i < xs.size(); ++i)
            EXPECT_DOUBLE_EQ(xs[i], c.want[i]);
        for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        {
            EXPECT_GE(envelope.GetPoint(i)->y, 0.0);
            EXPECT_LE(envelope.GetPoint(i)->y, 1.0);
        }
    }
}

TEST(YEnvelope, SortPointsIsStableBeyondTheStackArea)
{
    YEnvelope envelope;
    std::vector<PointSpec> specs;
    // As 37 and 50 share no factor, the positions run through 50 distinct values and each occurs
    // six times; i = 0, 50 and 100 all give x = 0. The y value records the insertion index, so
    // rising y among equal x proves stability.
    for (int i = 0; i < 300; ++i)
        specs.push_back({double((i * 37) % 50) / 50.0, double(i)});
    SetPoints(envelope, specs);
    envelope.SortPoints();
    for (int32_t i = 1; i < envelope.GetPointCount(); ++i)
    {
        const YEnvelopePoint& a = *envelope.GetPoint(i - 1);
        const YEnvelopePoint& b = *envelope.GetPoint(i);
        ASSERT_LE(a.x, b.x);
        if (a.x == b.x)
        {
            ASSERT_LT(a.y, b.y) << "equal positions keep their order";
        }
    }
}

TEST(YEnvelope, PointQueriesAndEdits)
{
    YEnvelope envelope;
    envelope.Reset(0.0, 1.0);
    EXPECT_EQ(envelope.FindPointIndex(-0.1), -1);
    EXPECT_EQ(envelope.FindPointIndex(0.5), 0);
    // At the last point the result is 2, the point count, not the last index. Callers must check
    // both ends, -1 and the count, before using it as an index.
    EXPECT_EQ(envelope.FindPointIndex(1.0), 2);

    // The third point differs by 1e-11 in y and still counts as a duplicate, so the comparison has
    // a tolerance. Three points collapse into one.
    SetPoints(envelope, {{0, 0}, {0, 0}, {0, 1e-11}, {0.5, 0}});
    envelope.RemoveDuplicatePoints();
    EXPECT_EQ(Xs(envelope), (std::vector<double>{0.0, 0.5}));

    SetPoints(envelope, {{0, 0.25}, {1, 0.75}});
    // The span 0.25 to 0.75 is stretched to the full range: (0.75 - 0.25) / 0.5 gives 1.
    envelope.NormalizeY(false);
    EXPECT_DOUBLE_EQ(envelope.GetPoint(0)->y, 0.0);
    EXPECT_DOUBLE_EQ(envelope.GetPoint(1)->y, 1.0);

    // Bit 0x10 marks selection, so the first three count as selected. Deletion spares those that
    // also carry 0x01 or 0x02, which leaves 0.3 and 0.6, and 0.9 stays because it is not selected.
    // Only the point at 0 goes.
    SetPoints(envelope, {{0, 0, 0x9C}, {0.3, 0, 0x9D}, {0.6, 0, 0x9E}, {0.9, 0, 0x8C}});
    EXPECT_EQ(envelope.CountSelectedPoints(), 3);
    envelope.DeleteSelectedPoints();
    EXPECT_EQ(Xs(envelope), (std::vector<double>{0.3, 0.6, 0.9}));

    try
    {
        // Three points remain, so 3 is the first invalid index. The count checked after the
        // handler shows that the refused call removed nothing.
        envelope.RemovePoint(3, false, false);
        FAIL() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(e.GetMessage(), YString("Index out of range."));
    }
    EXPECT_EQ(envelope.GetPointCount(), 3);
}

TEST(YEnvelope, CopyFromCopiesPointsAndSettingsWithAFreshCounter)
{
    YEnvelope source;
    source.Reset(0.1, 0.9);
    source.minY = -1.0;
    source.DrawingMode = 2;
    source.Assignable = 0;
    source.flags = YEnvelope::kSnapshotMode | YEnvelope::kStoreRanges;
    YEnvelope copy;
    copy.CopyFrom(source);
    ASSERT_EQ(copy.GetPointCount(), 2);
    // Different addresses prove that the points are duplicated, so editing one envelope cannot
    // alter the other.
    EXPECT_NE(copy.GetPoint(0), source.GetPoint(0));
    EXPECT_EQ(copy.GetPoint(1)->y, 0.9);
    EXPECT_EQ(copy.minY, -1.0);
    EXPECT_EQ(copy.DrawingMode, 2);
    // Assignable stays at the copy's own 1 although the source holds 0, and the snapshot flag is
    // dropped while the range flag comes across.
    EXPECT_EQ(copy.Assignable, 1);
    EXPECT_EQ(copy.flags, YEnvelope::kStoreRanges);
}

// Attributes of one stored point and what loading them gives.
TEST(YEnvelope, PointsLoadWithDefaultsClampsAndOlderFlagForms)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, YVariant>> attributes;
        int32_t type;
        uint8_t flags;
        double c;
        double x;
        int32_t smoothingType;
    };
    // A missing type depends on curvature: with c present it becomes 2, otherwise 1. An unknown
    // type name gives 1 even when c is present. For flags, FlagsB wins over Flags; Flags = 12
    // gains 0x80 and becomes 0x8C, while fixed = 1 adds the lock bit to 0x0C and gives 0x0D.
    const Case cases[] = {
        {"curvature without type", {{"c", 0.5}}, 2, 0x0C, 0.5, 0, 0},
        {"neither curvature nor type, no flags", {}, 1, 0x0C, 0, 0, 0},
        {"older Flags form", {{"Flags", int32_t(12)}}, 1, 0x8C, 0, 0, 0},
        {"oldest fixed form", {{"fixed", int32_t(1)}}, 1, 0x0D, 0, 0, 0},
        {"FlagsB as stored", {{"FlagsB", int8_t(0x23)}, {"Flags", int32_t(12)}}, 1, 0x23, 0, 0, 0},
        {"unknown type name", {{"Type", "Wobble"}, {"c", 0.2}}, 1, 0x0C, 0.2, 0, 0},
        {"type names ignore case", {{"Type", "sines"}}, 12, 0x0C, 0, 0, 0},
        {"curvature clamped", {{"c", 4.0}, {"Type", "Stairs"}}, 8, 0x0C, 1.0, 0, 0},
        {"numbers from text", {{"x", "0.25"}, {"SmoothingType", "mode 2"}}, 1, 0x0C, 0, 0.25, 1},
        {"other smoothing names give 0", {{"SmoothingType", "Mode 3"}}, 1, 0x0C, 0, 0, 0},
        {"a position that is not a number loads as 0", {{"x", "nan"}, {"c", "inf"}}, 1, 0x0C, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YEnvelope envelope;
        LoadFrom(
            envelope,
            [&](YXMLNode& root) {
                YXMLNode* point = root.AddSubItem(u"Point");
                for (const auto& [name, value] : c.attributes)
                    point->SetAttribute(name, value);
            },
            false, false);
        ASSERT_EQ(envelope.GetPointCount(), 1);
        const YEnvelopePoint& point = *envelope.GetPoint(0);
        EXPECT_EQ(point.type, c.type);
        EXPECT_EQ(point.flags, c.flags);
        EXPECT_EQ(point.c, c.c);
        EXPECT_EQ(point.x, c.x);
        EXPECT_EQ(point.smoothingType, c.smoothingType);
    }
}

TEST(YEnvelope, LoadedSmoothingWidthsStayWithinTheirIntervalSoValuesStayFinite)
{
    // A corrupt width once made the corner curve reach values near 1e113 (infinite as floats).
    YEnvelope envelope;
    LoadFrom(envelope, [](YXMLNode& root) {
        const double xs[] = {0.0, 0.5, 1.0};
        const double ys[] = {0.0, 1.0, 0.0};
        for (int32_t i = 0; i < 3; ++i)
        {
            YXMLNode* point = root.AddSubItem(u"Point");
            point->SetAttribute("x", xs[i]);
            point->SetAttribute("y", ys[i]);
            point->SetAttribute("FlagsB", int8_t(0x08));
            // The middle point pairs a huge width with a valid one, to show that 0.25 passes
            // unchanged while 1.7e38 is cut to 1. The outer points cover the lower limit, where -5
            // becomes -1.
            point->SetAttribute("SmoothX1", i == 1 ? 1.7e38 : -5.0);
            point->SetAttribute("SmoothX2", i == 1 ? 0.25 : 1e300);
        }
    });
    ASSERT_EQ(envelope.GetPointCount(), 3);
    EXPECT_EQ(envelope.GetPoint(1)->SmoothX1, 1.0);
    EXPECT_EQ(envelope.GetPoint(1)->SmoothX2, 0.25);
    EXPECT_EQ(envelope.GetPoint(0)->SmoothX1, -1.0);
    EXPECT_EQ(envelope.GetPoint(2)->SmoothX2, 1.0);
    // Sampling starts before the first point and ends beyond the last, so values outside the
    // points are covered as well as the curves between them.
    for (double x = -1.0; x <= 2.0; x += 0.01)
    {
        const double value = envelope.GetValue(x);
        ASSERT_TRUE(std::isfinite(value)) << x;
        EXPECT_LE(std::fabs(value), 2.0) << x;
    }
}

TEST(YEnvelope, StoreAndLoadRoundTripEveryField)
{
    YEnvelope envelope;
    envelope.flags |= YEnvelope::kStoreRanges;
    envelope.minX = -2.0;
    envelope.maxY = 4.0;
    envelope.DrawingMode = 1;
    envelope.SnapToGridY = 1;
    envelope.OverrideUnitsX = 7;
    // Positions of -2 and heights of 4 fit only because minX and maxY were widened above; a load
    // that clamped to the default unit ranges would fail the comparisons. No two points coincide,
    // so none are merged on loading.
    SetPoints(envelope, {{-2.0, 0.0, 0x8D}, {-1.0, 2.5, 0x08}, {0.5, 3.0, 0x9C}, {1.0, 4.0, 0x8D}});
    YEnvelopePoint& middle = *envelope.GetPoint(1);
    middle.type = YEnvelopePoint::kQuadraticBezier;
    middle.c = -0.25;
    middle.cx = 0.5;
    // The widths lie inside the limits applied on loading, so they must come back exactly.
    middle.SmoothX1 = 0.3;
    middle.SmoothX2 = 0.6;
    middle.smoothingType = 1;
    envelope.GetPoint(2)->type = YEnvelopePoint::kSines;
    envelope.GetPoint(2)->c = 0.4;

    YStoreContext storing(u"Envelope");
    envelope.Store(storing, false);
    YEnvelope loaded;
    // The range flag is set on the receiving envelope too, before it loads.
    loaded.flags |= YEnvelope::kStoreRanges;
    YStoreContext loading(0, storing.node);
    const int32_t before = loaded.GetChangeCounter();
    loaded.Store(loading, true);
    EXPECT_NE(loaded.GetChangeCounter(), before);
    EXPECT_EQ(loaded.minX, -2.0);
    EXPECT_EQ(loaded.maxX, 1.0);
    EXPECT_EQ(loaded.maxY, 4.0);
    EXPECT_EQ(loaded.DrawingMode, 1);
    EXPECT_EQ(loaded.SnapToGridY, 1);
    EXPECT_EQ(loaded.OverrideUnitsX, 7);
    ASSERT_EQ(loaded.GetPointCount(), 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const YEnvelopePoint& a = *envelope.GetPoint(i);
        const YEnvelopePoint& b = *loaded.GetPoint(i);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.c, b.c);
        EXPECT_EQ(a.cx, b.cx);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.SmoothX1, b.SmoothX1);
        EXPECT_EQ(a.SmoothX2, b.SmoothX2);
        EXPECT_EQ(a.smoothingType, b.smoothingType);
    }
    // The snapshot must already show the loaded point, with no further call after Store.
    EXPECT_EQ(loaded.GetSnapshotPoint(1).y, 2.5);
}

// Presets carry their ranges; points are mapped from the stored ranges into the envelope's own,
// and an empty stored range leaves that axis alone instead of dividing by zero.
TEST(YEnvelope, PresetPointsMapFromTheStoredRanges)
{
    struct Case
    {
        const char* name;
        double minX, maxX, minY, maxY;
        double wantX, wantY;
    };
    // With x = 1 in 0 to 2 the result is 1 / 2 = 0.5, and y = 0.5 in -1 to 1 gives (0.5 + 1) / 2 =
    // 0.75. On an empty axis the stored coordinate comes through as it is.
    const Case cases[] = {
        {"both axes", 0.0, 2.0, -1.0, 1.0, 0.5, 0.75},
        {"empty x range", 3.0, 3.0, -1.0, 1.0, 1.0, 0.75},
        {"empty y range", 0.0, 2.0, 5.0, 5.0, 0.5, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YEnvelope envelope;
        LoadFrom(
            envelope,
            [&](YXMLNode& root) {
                root.SetAttribute("MinX", c.minX);
                root.SetAttribute("MaxX", c.maxX);
                root.SetAttribute("MinY", c.minY);
                root.SetAttribute("MaxY", c.maxY);
                YXMLNode* point = root.AddSubItem(u"Point");
                point->SetAttribute("x", 1.0);
                point->SetAttribute("y", 0.5);
            },
            true, true);
        ASSERT_EQ(envelope.GetPointCount(), 1);
        EXPECT_DOUBLE_EQ(envelope.GetPoint(0)->x, c.wantX);
        EXPECT_DOUBLE_EQ(envelope.GetPoint(0)->y, c.wantY);
    }
}

TEST(YEnvelope, LoadingMergesCoincidentPoints)
{
    YEnvelope envelope;
    LoadFrom(envelope, [](YXMLNode& root) {
        // All four share one x. The first three agree in y within the tolerance and merge, while
        // 0.7 survives: equal positions alone do not make a duplicate, so vertical steps are kept.
        for (double y : {0.5, 0.5, 0.5 + 1e-12, 0.7})
        {
            YXMLNode* point = root.AddSubItem(u"Point");
            point->SetAttribute("x", 0.25);
            point->SetAttribute("y", y);
        }
    });
    EXPECT_EQ(envelope.GetPointCount(), 2);
    EXPECT_EQ(envelope.GetPoint(1)->y, 0.7);
}

// A lock that records its holds and can refuse tries.
class RecordingLock : public YLockable
{
public:
    bool Lock(bool wait, bool exclusive, bool) override
    {
        // A refused try returns before the hold is counted, so it must not be followed by Unlock.
        // A waiting call is granted even when busy is set.
        if (!wait && busy)
            return false;
        ++holds;
        // Unlock leaves this value alone, so a test can read the mode of the latest hold after
        // Store has returned.
        lastExclusive = exclusive;
        return true;
    }
    void Unlock(bool) override { --holds; }

    bool busy = false;
    int holds = 0;
    bool lastExclusive = false;
};

TEST(YEnvelope, StoreHoldsTheLockSharedOrExclusive)
{
    // Declared before the envelope, and so destroyed after it, because the envelope is given a
    // plain pointer to the lock.
    RecordingLock lock;
    YEnvelope envelope;
    envelope.SetLock(&lock);
    envelope.Reset(0.2, 0.8);
    YStoreContext storing(u"Envelope");
    envelope.Store(storing, false);
    EXPECT_FALSE(lock.lastExclusive);
    YStoreContext loading(0, storing.node);
    envelope.Store(loading, true);
    EXPECT_TRUE(lock.lastExclusive);
    // Zero means that every granted hold, shared or exclusive, was matched by an Unlock.
    EXPECT_EQ(lock.holds, 0);
}

} // namespace
} // namespace envelope_test
} // namespace corvale::test
