/*
 * Tests TThread and message boxes inside one QCoreApplication that App() creates on first use. The
 * main thread runs Synchronize routines, OnTerminate and boxes, so the test thread must pump
 * events with SpinUntil while it waits. Calling WaitFor without pumping first could block forever.
 * Worker counts its live instances in `alive`, so a test can see when a self-freeing thread has
 * deleted itself.
 */
#include "platform/vcl/application.h"
#include "platform/vcl/message_box.h"
#include "platform/vcl/thread.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The statics make one application for the whole process. argc and argv are statics too, so they
// outlive the application.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "vcl_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until `done` holds.
template <class Done> void SpinUntil(Done done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class Worker : public vcl::TThread {
public:
    // The argument is true because TThread's constructor throws for false.
    explicit Worker(std::atomic<int>& alive) : vcl::TThread(true), alive_(alive) { ++alive_; }
    ~Worker() override { --alive_; }

    std::function<void(Worker&)> body;
    using vcl::TThread::Synchronize;

protected:
    // `body` must be set before Resume, because Execute calls it on the worker thread.
    void Execute() override { body(*this); }

private:
    std::atomic<int>& alive_;
};

TEST(Thread, SynchronizeRunsOnTheMainThreadWhileTheWorkerWaits) {
    App();
    std::atomic<int> alive{0};
    Worker worker(alive);
    QThread* ran_on = nullptr;
    std::atomic<int> step = 0;
    worker.body = [&](Worker& self) {
        self.Synchronize([&] {
            ran_on = QThread::currentThread();
            step = 1;
        });
        step = 2; // the routine has returned before the worker goes on
    };
    worker.Resume();
    // Pumping is needed: the main thread runs the Synchronize routine only while it processes
    // events. Reaching step 2 shows that the routine returned before the worker went on.
    SpinUntil([&] { return alive == 1 && step == 2; });
    worker.WaitFor();
    EXPECT_EQ(ran_on, App().thread());
}

// The routine holding the main thread starts `other` and pumps events itself, the way a modal box
// does. The call from `other` must be served by that inner loop, or both threads would wait
// forever.
TEST(Thread, CallsFromOtherThreadsRunWhileAModalLoopRunsOne) {
    App();
    std::atomic<int> alive{0};
    Worker holding(alive), other(alive);
    std::atomic<bool> other_ran = false;
    holding.body = [&](Worker& self) {
        // Like a message box: an event loop inside a routine on the main thread.
        self.Synchronize([&] {
            other.Resume();
            SpinUntil([&] { return other_ran.load(); });
        });
    };
    other.body = [&](Worker& self) { self.Synchronize([&] { other_ran = true; }); };
    holding.Resume();
    SpinUntil([&] { return other_ran.load(); });
    holding.WaitFor();
    other.WaitFor();
}

// After OnTerminate runs on the main thread, the worker deletes itself, which brings `alive` back
// to 0. There is no WaitFor, because a thread that frees itself must not be waited for.
TEST(Thread, FreesItselfAfterOnTerminateRanOnTheMainThread) {
    App();
    std::atomic<int> alive{0};
    auto* worker = new Worker(alive);
    bool terminated_on_main = false;
    worker->body = [](Worker&) {};
    worker->FreeOnTerminate = true;
    worker->OnTerminate = [&] { terminated_on_main = QThread::currentThread() == App().thread(); };
    worker->Resume();
    SpinUntil([&] { return alive == 0; });
    EXPECT_TRUE(terminated_on_main);
}

// Run catches the std::exception from Execute and shows it on the main thread. The box uses
// Application.Title as its caption and MB_ICONSTOP as its flags. The braces destroy the worker
// before the boxes are checked.
TEST(Thread, AnEscapedExceptionGoesToTheExceptionBox) {
    App();
    vcl::ScopedRecordingResponder boxes;
    vcl::Application.Title = "VXFarsend";
    std::atomic<int> alive{0};
    {
        Worker worker(alive);
        worker.body = [](Worker&) { throw std::runtime_error("broken"); };
        worker.Resume();
        SpinUntil([&] { return !boxes->Boxes().empty(); });
        worker.WaitFor();
    }
    EXPECT_EQ(boxes->Boxes(),
              (std::vector<vcl::MessageBoxRequest>{{"broken", "VXFarsend", vcl::MB_ICONSTOP}}));
}

TEST(MessageBox, BoxesFromAnyThreadReachTheResponderOnTheMainThread) {
    App();
    vcl::ScopedRecordingResponder boxes;
    // Only one answer is queued. The first box gets IDYES, and the second, with no answer queued,
    // gets IDNO.
    boxes->SetNextAnswer(vcl::IDYES);
    std::atomic<int> alive{0};
    Worker worker(alive);
    std::atomic<int> first = 0, second = 0;
    worker.body = [&](Worker&) {
        first = vcl::Application.MessageBox("Did you retry this Update application?", "information", 68);
        second = vcl::Application.MessageBox("Did you retry this Update application?", "information", 68);
    };
    worker.Resume();
    SpinUntil([&] { return second != 0; });
    worker.WaitFor();
    EXPECT_EQ(first, vcl::IDYES);
    EXPECT_EQ(second, vcl::IDNO) << "an unanswered question is answered No";
    EXPECT_EQ(boxes->Boxes().size(), 2u);
}

// Each box becomes one line of the form "BOX <flags> <caption>: <text>", with the text in UTF-8
// and each line break written as "\n". The responder's bool decides Yes or No for questions, and
// the other boxes answer IDOK. open_memstream sets `text` and `size` only at fclose, and the
// buffer must then be freed.
TEST(MessageBox, StreamLinesAreUtf8WithEscapedLineBreaks) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&text, &size);
    vcl::StreamResponder yes(stream, true);
    vcl::StreamResponder no(stream, false);
    EXPECT_EQ(no.Answer({"g_lqlxj\x81\x46"
                         "Error",
                         "Error", 16}),
              vcl::IDOK);
    EXPECT_EQ(no.Answer({"The upgrade ended.\n\nPlease reactivate the VX-Series.", "Finished", 64}),
              vcl::IDOK);
    EXPECT_EQ(yes.Answer({"Did you retry this Update application?", "information", 68}), vcl::IDYES);
    EXPECT_EQ(no.Answer({"Did you retry this Update application?", "information", 68}), vcl::IDNO);
    std::fclose(stream);
    EXPECT_EQ(std::string(text, size),
              "BOX 16 Error: g_lqlxj\xEF\xBC\x9A"
              "Error\n"
              "BOX 64 Finished: The upgrade ended.\\n\\nPlease reactivate the VX-Series.\n"
              "BOX 68 information: Did you retry this Update application?\n"
              "BOX 68 information: Did you retry this Update application?\n");
    std::free(text);
}

} // namespace
