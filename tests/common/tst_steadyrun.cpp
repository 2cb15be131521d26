/*
 * Checks a repeated job that is driven by the event loop: a run gets a context object, a number of
 * attempts and a pause in milliseconds, and the job's answer decides what follows. Status 0 asks
 * for another call, 2 ends in success and 1 in failure. The tests keep their results in local
 * variables that the lambdas capture by reference, so they must wait in the event loop until the
 * run is over or its context is gone. Deleting the context stops a run early, whether from
 * outside, from the job or from a callback.
 */
#include <common/Utilities.h>

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <memory>

using common::SteadyRun;
using common::Utilities;

namespace {
struct Outcome
{
    int successes = 0;
    int failures = 0;
    SteadyRun::Data last;
};
} // namespace

class tst_SteadyRun : public QObject
{
    Q_OBJECT

private slots:
    void outcomes_data()
    {
        QTest::addColumn<QList<int>>("statuses"); // what the job answers, call by call
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("calls");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("limit");
        QTest::newRow("first call succeeds") << QList<int>{2} << 5 << 1 << true << false;
        QTest::newRow("third call succeeds") << QList<int>{0, 0, 2} << 5 << 3 << true << false;
        QTest::newRow("fails at once") << QList<int>{1} << 5 << 1 << false << false;
        QTest::newRow("fails after tries") << QList<int>{0, 0, 1} << 5 << 3 << false << false;
        QTest::newRow("limit reached") << QList<int>{0, 0, 0, 0} << 4 << 4 << false << true;
        QTest::newRow("success on the last call") << QList<int>{0, 0, 2} << 3 << 3 << true << false;
    }
    void outcomes()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(int, attempts);
        QFETCH(int, calls);
        QFETCH(bool, success);
        QFETCH(bool, limit);

        QObject context;
        int made = 0;
        Outcome outcome;
        Utilities::steadyRun(&context, attempts, 1,
            [&] {
                // Calls past the end of the list get 0, which asks for yet another call, so a run
                // that goes on too long shows in the count instead of reading outside the list.
                const int status = statuses.value(made, 0);
                ++made;
                return SteadyRun::Data{status, 77, false};
            },
            [&](const SteadyRun::Data& d) { ++outcome.successes; outcome.last = d; },
            [&](const SteadyRun::Data& d) { ++outcome.failures; outcome.last = d; });
        QCOMPARE(made, 0); // never inside the caller's own step
        QTRY_COMPARE(outcome.successes + outcome.failures, 1);
        // Many pauses of 1 ms fit in here, so a surplus call or a second callback would turn up
        // before the counts are compared.
        QTest::qWait(20);
        QCOMPARE(made, calls);
        QCOMPARE(outcome.successes, success ? 1 : 0);
        QCOMPARE(outcome.last.limitReached, limit);
        QCOMPARE(outcome.last.code, 77);
        QCOMPARE(context.children().size(), 0); // the run cleans itself up
    }

    void pausesBetweenCalls()
    {
        QObject context;
        int made = 0;
        bool done = false;
        QElapsedTimer clock;
        clock.start();
        Utilities::steadyRun(&context, 10, 30, [&] { return SteadyRun::Data{++made < 4 ? 0 : 2, 0, false}; })
            ->onSuccess([&](const SteadyRun::Data&) { done = true; })
            ->exec();
        QTRY_VERIFY(done);
        // Three answers of 0 put three pauses of 30 ms before the fourth call, 90 ms in all; 85
        // leaves room for timers that fire a little early.
        QVERIFY2(clock.elapsed() >= 85, qPrintable(QString::number(clock.elapsed())));
    }

    void deletingTheContextEndsTheRun()
    {
        auto context = std::make_unique<QObject>();
        int made = 0;
        int callbacks = 0;
        Utilities::steadyRun(context.get(), 100, 5, [&] { ++made; return SteadyRun::Data{0, 0, false}; },
            [&](const SteadyRun::Data&) { ++callbacks; }, [&](const SteadyRun::Data&) { ++callbacks; });
        QTRY_VERIFY(made >= 2);
        context.reset();
        const int before = made;
        // Room for about ten more pauses of 5 ms, in which a run that outlived its context would
        // call the job again.
        QTest::qWait(50);
        QCOMPARE(made, before);
        QCOMPARE(callbacks, 0);
    }

    void jobMayDeleteTheContext()
    {
        auto* context = new QObject;
        int callbacks = 0;
        // The job answers success, but its context is already gone by then, so neither callback
        // may run.
        Utilities::steadyRun(context, 10, 1, [&] { delete context; return SteadyRun::Data{2, 0, false}; },
            [&](const SteadyRun::Data&) { ++callbacks; }, [&](const SteadyRun::Data&) { ++callbacks; });
        QTest::qWait(30);
        QCOMPARE(callbacks, 0);
    }

    void callbackMayDeleteTheContext()
    {
        auto* context = new QObject;
        int callbacks = 0;
        Utilities::steadyRun(context, 10, 1, [] { return SteadyRun::Data{1, 0, false}; }, nullptr,
            [&](const SteadyRun::Data&) { ++callbacks; delete context; });
        QTRY_COMPARE(callbacks, 1);
        QTest::qWait(20);
        QCOMPARE(callbacks, 1);
    }

    void callsArriveOnTheContextThread()
    {
        QThread worker;
        worker.start();
        QObject* context = new QObject;
        context->moveToThread(&worker);
        QAtomicPointer<QThread> jobThread, callbackThread;
        // Starting the run from inside the worker makes the context's thread the calling thread as
        // well.
        QMetaObject::invokeMethod(context, [&, context] {
            Utilities::steadyRun(context, 3, 1,
                [&] { jobThread = QThread::currentThread(); return SteadyRun::Data{2, 0, false}; },
                [&](const SteadyRun::Data&) { callbackThread = QThread::currentThread(); }, nullptr);
        });
        QTRY_VERIFY(callbackThread.loadAcquire() != nullptr);
        QCOMPARE(jobThread.loadAcquire(), &worker);
        QCOMPARE(callbackThread.loadAcquire(), &worker);
        // An object is deleted in the thread it lives in. The blocking call needs the worker's
        // event loop to deliver it, so quit() has to come after.
        QMetaObject::invokeMethod(context, [context] { delete context; }, Qt::BlockingQueuedConnection);
        worker.quit();
        worker.wait();
    }
};

QTEST_GUILESS_MAIN(tst_SteadyRun)
#include "tst_steadyrun.moc"
