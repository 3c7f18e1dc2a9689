// What a frame reads of a full ring, counted by the memory pages of its samples that get touched: the
// samples are locked away and every first touch of a page is let through and counted by a fault
// handler, so the count is the machine's, not the code's. A reader that walked the ring would touch
// all of its 3,500 pages.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "workspace/telemetry/telemetry_records.h"
#include "workspace/windows/panel_drawing.h"
#include "workspace/windows/plots_decimation.h"
#include "workspace/windows/plots_logic.h"

namespace tavrin::workspace {
namespace {

// The locked pages and the ones touched since they were locked; the handler only reads and writes
// these plain fields.
struct TouchedPages {
    uintptr_t first, end;       // the locked span, whole pages
    uintptr_t pageSize;
    int32_t touched;
    struct sigaction previous;
};
TouchedPages g_pages{};

void OnFault(int signal, siginfo_t* info, void* context) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    if (address >= g_pages.first && address < g_pages.end) {
        const uintptr_t page = address & ~(g_pages.pageSize - 1);
        if (mprotect(reinterpret_cast<void*>(page), g_pages.pageSize, PROT_READ | PROT_WRITE) == 0) {
            g_pages.touched += 1;
            return;
        }
    }
    // Not ours: the fault goes where it would have gone.
    sigaction(signal, &g_pages.previous, nullptr);
    (void)context;
}

// A ring in pages of its own, filled through the recorder's append.
class RingPages : public ::testing::Test {
protected:
    void SetUp() override {
        pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        bytes = (sizeof(RecordingRing) + pageSize - 1) / pageSize * pageSize;
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(memory, MAP_FAILED);
        ring = static_cast<RecordingRing*>(memory);   // zeroed pages: an empty ring
        ring->inUse = true;
    }
    void TearDown() override {
        Unlock();
        if (ring) munmap(ring, bytes);
    }

    // Locks the whole pages that hold only samples; the kept fields after them stay readable.
    void Lock() {
        const uintptr_t begin = reinterpret_cast<uintptr_t>(&ring->samples[0]);
        const uintptr_t end = reinterpret_cast<uintptr_t>(&ring->samples[kRecordingRingSamples]);
        g_pages.pageSize = pageSize;
        g_pages.first = (begin + pageSize - 1) & ~(pageSize - 1);
        g_pages.end = end & ~(pageSize - 1);
        g_pages.touched = 0;
        struct sigaction action{};
        action.sa_sigaction = OnFault;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ASSERT_EQ(sigaction(SIGSEGV, &action, &g_pages.previous), 0);
        ASSERT_EQ(mprotect(reinterpret_cast<void*>(g_pages.first), g_pages.end - g_pages.first, PROT_NONE), 0);
        locked = true;
    }
    int32_t Unlock() {
        if (!locked) return 0;
        mprotect(reinterpret_cast<void*>(g_pages.first), g_pages.end - g_pages.first, PROT_READ | PROT_WRITE);
        sigaction(SIGSEGV, &g_pages.previous, nullptr);
        locked = false;
        return g_pages.touched;
    }
    int32_t LockedPages() const { return static_cast<int32_t>((g_pages.end - g_pages.first) / pageSize); }

    size_t pageSize = 0, bytes = 0;
    RecordingRing* ring = nullptr;
    bool locked = false;
};

TelemetrySample SampleAt(double time, int32_t i) {
    TelemetrySample sample{};
    sample.time = time;
    sample.altitude = 4.0e5 + 2.0e4 * std::sin(i * 1e-3);
    sample.speed = 7.66e3 + i * 1e-3;
    sample.hasOrbit = !(i >= 40000 && i < 40700) && !(i >= 70003 && i < 70123);   // two stretches without one
    sample.periapsisAltitude = static_cast<float>(sample.altitude - 1.0e3);
    return sample;
}

// A frame's reads of `ring` for every channel and every time range the Plots window offers: the
// recording's span (run bar and Recording window), the Plots header (first sample in range, newest
// run), the summary card, the chart's scale, its newest run's end and its stretches with values; with
// `recordedSpan`, also the time axis's span of the samples in range. Gives a sum of all read.
double ReadEveryRangeAndChannel(const RecordingRing& ring, bool recordedSpan) {
    double sink = RecordingSpanSeconds(&ring);
    const int32_t count = files::RecordingSampleCount(ring);
    for (const double range : {0.0, 600.0, 3600.0, 21600.0}) {
        const int32_t first = FirstSampleInRange(ring, range);
        sink += files::RecordingNewestRunStart(ring) + first;
        if (recordedSpan) {
            const files::RecordedTimeSpan span = files::FindRecordedTimeSpan(ring, first, count);
            sink += span.earliest + span.latest;
        }
        for (int32_t channel = 0; channel < kTelemetryChannelCount; ++channel) {
            const ChannelStats stats = ComputeChannelStats(ring, channel, first);
            sink += stats.low + stats.high + stats.newest + ChartMagnitude(ring, channel, first);
            const int32_t newest = std::max(first, files::RecordingNewestRunStart(ring));
            sink += files::RecordingRunEnd(ring, newest);
            for (ValueStretch stretch = NextValueStretch(ring, channel, newest, count); stretch.first < count;
                 stretch = NextValueStretch(ring, channel, stretch.last, count)) {
                sink += stretch.last - stretch.first;
            }
        }
    }
    return sink;
}

// One frame's reads of a full ring that holds the end of an earlier run and a long newest run, for
// every channel and every time range the Plots window offers: the run bar's and the Recording
// window's span, the Plots header (first sample in range, newest run), the summary card, the chart's
// scale, its newest run's end and its stretches with values, and the pop-outs' figures.
TEST_F(RingPages, AFrameTouchesAFewPagesOfAFullRing) {
    for (int32_t i = 0; i < 30000; ++i) AppendRecordingSample(*ring, SampleAt(i, i));
    for (int32_t i = 0; i < kRecordingRingSamples - 1234; ++i) AppendRecordingSample(*ring, SampleAt(i, i));
    ASSERT_TRUE(ring->wrapped);
    ASSERT_EQ(files::RecordingNewestRunStart(*ring), 1234);

    Lock();
    const double sink = ReadEveryRangeAndChannel(*ring, false);
    const int32_t touched = Unlock();
    EXPECT_TRUE(std::isfinite(sink));
    // Both ends of each range and of each stretch, and the halving steps: some 40 of the 3,500 pages.
    EXPECT_LT(touched, 100) << "of " << LockedPages() << " pages";
}

// A chart of a full ring at "ALL" behind which lie two earlier runs: the runs' ends, stepped over
// by the kept blocks in which no run starts, and each stretch thinned to its columns, reading near
// each column's two edges only: some 2.4 pages a column, 440 of the 3,500, where walking the earlier
// runs touches 1,670 and handing every sample to the plot would touch them all.
TEST_F(RingPages, AChartAtAllReadsByItsWidth) {
    for (int32_t i = 0; i < 20000; ++i) AppendRecordingSample(*ring, SampleAt(i, i));
    for (int32_t i = 0; i < 25000; ++i) AppendRecordingSample(*ring, SampleAt(i, i));
    for (int32_t i = 0; i < 60000; ++i) AppendRecordingSample(*ring, SampleAt(i, i));
    ASSERT_TRUE(ring->wrapped);
    constexpr float kWidth = 120.0f;
    // The earlier runs' kept samples span 16 and 50 of the columns, the newest run all 120.
    constexpr int32_t kColumnsSpanned = 16 + 50 + 120;
    for (const int32_t channel : {0, 8}) {
        Lock();
        const int32_t count = files::RecordingSampleCount(*ring);
        const ChartColumns columns = MakeChartColumns(0.0, 59999.0, kWidth);
        ChartPoint points[kMaxChartPoints];
        int32_t drawn = 0, runs = 0;
        for (int32_t begin = 0; begin < count; runs += 1) {
            const int32_t end = files::RecordingRunEnd(*ring, begin);
            for (ValueStretch stretch = NextValueStretch(*ring, channel, begin, end); stretch.first < end;
                 stretch = NextValueStretch(*ring, channel, stretch.last, end)) {
                if (ChartStretchIsThinned(*ring, columns, stretch.first, stretch.last)) {
                    drawn += ThinChartStretch(*ring, channel, columns, stretch.first, stretch.last, points);
                }
            }
            begin = end;
        }
        const int32_t touched = Unlock();
        EXPECT_EQ(runs, 3) << "channel " << channel;
        EXPECT_GT(drawn, static_cast<int32_t>(kWidth)) << "channel " << channel;
        EXPECT_LT(touched, 3 * kColumnsSpanned) << "channel " << channel << ", of " << LockedPages() << " pages";

        // As the chart draws them: the two earlier runs merged by column into one line, read where a
        // kept block crosses a column's edge only.
        Lock();
        const int32_t newest = files::RecordingNewestRunStart(*ring);
        const int32_t merged = EarlierRunSegments(*ring, channel, columns, 0, newest, points);
        const int32_t touchedByMerge = Unlock();
        EXPECT_GT(merged, 2 * (16 + 50)) << "channel " << channel;
        EXPECT_LT(touchedByMerge, 3 * (16 + 50)) << "channel " << channel << ", of " << LockedPages() << " pages";
    }
}

// A full ring as 1,000 re-runs from T+0 (50 to 150 samples each, the oldest cut by the wrap): a
// frame's reads, for every channel and every time range, touch a few pages as with one run, and
// every run's end, from the run starts the ring keeps, touches none at all. Stepping through the
// samples of each block that holds a run start touched nearly every page.
TEST_F(RingPages, AFrameOfAThousandRunsTouchesAFewPages) {
    uint32_t noise = 9;
    int32_t runs = 0;
    for (int32_t written = 0; written < kRecordingRingSamples + 3333; ++runs) {
        noise = noise * 1664525u + 1013904223u;
        const int32_t length = 50 + static_cast<int32_t>((noise >> 8) % 101u);
        for (int32_t k = 0; k < length; ++k, ++written) AppendRecordingSample(*ring, SampleAt(k, written));
    }
    ASSERT_TRUE(ring->wrapped);

    Lock();
    int32_t held = 0;
    for (int32_t begin = 0; begin < ring->count; begin = files::RecordingRunEnd(*ring, begin)) held += 1;
    const int32_t touchedByRunEnds = Unlock();
    EXPECT_GT(held, 900);
    EXPECT_EQ(touchedByRunEnds, 0) << "the runs' ends read samples";

    Lock();
    const double sink = ReadEveryRangeAndChannel(*ring, true);
    const int32_t touched = Unlock();
    EXPECT_TRUE(std::isfinite(sink));
    // The newest run's few pages and both ends of the ring outside whole blocks: some 10 of the 3,500.
    // (The sparkline's pages are counted on their own below.)
    EXPECT_LT(touched, 60) << "of " << LockedPages() << " pages";
}

// The Recording window's sparkline takes every 250th sample of a full ring (401 points at most), and
// its altitude band from the kept blocks: one page per point and a few at the ring's two ends (the
// samples outside whole blocks), never the pages in between.
TEST_F(RingPages, TheSparklineTouchesOnlyThePagesOfItsPoints) {
    for (int32_t i = 0; i < kRecordingRingSamples + 777; ++i) AppendRecordingSample(*ring, SampleAt(i, i));
    Lock();
    ImVec2 points[2 * kSparklinePointBudget];
    const int32_t drawn = RingSparklinePoints(ring, {0.0f, 0.0f}, {600.0f, 80.0f}, points, 2 * kSparklinePointBudget);
    const int32_t touched = Unlock();
    EXPECT_EQ(drawn, kSparklinePointBudget);
    EXPECT_LE(touched, drawn + 16) << "of " << LockedPages() << " pages";
}

}  // namespace
}  // namespace tavrin::workspace
