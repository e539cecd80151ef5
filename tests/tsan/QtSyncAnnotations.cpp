// Linked into the tests of the ThreadSanitizer build only (VELMARIX_TSAN).
//
// Qt is not instrumented, so the sanitizer cannot see that a QMutex, a
// QReadWriteLock or QThread::wait() orders one thread's accesses before
// another's, and would report every access our code makes under such a lock
// as a race. The calls our code makes to them are routed through these
// definitions, which call Qt's own and tell the sanitizer what the lock
// does: a lock taken acquires what the last holder released; a thread's
// or a pooled job's start and end order what comes before and after. Qt's
// calls inside its own library are left as they are.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QThread>
#include <QRunnable>
#include <QThreadPool>
#include <QVariant>
#include <QWaitCondition>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

// The sanitizer's own switches for reads it must not watch.
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);

namespace {

// Qt's own definition of a function we define here too.
template <typename Function>
Function qtOwn(const char* symbol)
{
    void* found = dlsym(RTLD_NEXT, symbol);
    if (!found) {
        std::fprintf(stderr, "QtSyncAnnotations: %s not found in Qt\n", symbol);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

// Runs Qt's QThread::finished as a release of the thread object, in the
// thread itself, before QThread::wait() and isFinished() can see it end.
// A call handed to another thread (QMetaObject::invokeMethod with a
// function): the thread that runs it sees what the caller did before.
class HandedOverCall : public QtPrivate::QSlotObjectBase
{
public:
    explicit HandedOverCall(QtPrivate::QSlotObjectBase* call)
        : QSlotObjectBase(&impl)
        , call(call)
    {
        __tsan_release(this);
    }

private:
    static void impl(int which, QSlotObjectBase* self, QObject* receiver, void** args, bool* ret)
    {
        auto* handed = static_cast<HandedOverCall*>(self);
        switch (which) {
        case Destroy: // on whichever thread let go last
            __tsan_acquire(handed);
            handed->call->destroyIfLastRef();
            delete handed;
            break;
        case Call:
            __tsan_acquire(handed);
            handed->call->call(receiver, args);
            __tsan_release(handed);
            break;
        default:
            if (ret)
                *ret = false;
            break;
        }
    }

    QtPrivate::QSlotObjectBase* call;
};

// A signal of ours queued to another thread's receiver: Qt posts it as a
// meta-call event, which the receiving thread sees here before it runs the
// slot. The event's sender follows the event base (QAbstractMetaCallEvent,
// a private class of Qt 5); an event without one (a call handed over) is
// left alone. The event is Qt's: its fields are read unwatched.
bool acquireFromSender(void** data)
{
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    const auto* event = static_cast<const QEvent*>(data[1]);
    const QObject* sender = nullptr;
    const bool metaCall = event && event->type() == QEvent::MetaCall;
    if (metaCall)
        sender = *reinterpret_cast<const QObject* const*>(reinterpret_cast<const char*>(event) + sizeof(QEvent));
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    if (sender)
        __tsan_acquire(const_cast<QObject*>(sender));
    if (metaCall && data[0])
        __tsan_acquire(data[0]); // calls handed to this receiver
    return false;                // the event goes on as usual
}

const bool senderHook = QInternal::registerCallback(QInternal::EventNotifyCallback, &acquireFromSender);

void releaseWhenFinished(QThread* thread)
{
    static const char* const marked = "velmarixTsanFinished";
    if (thread->property(marked).toBool())
        return;
    thread->setProperty(marked, true);
    QObject::connect(
        thread, &QThread::finished, thread, [thread] { __tsan_release(thread); }, Qt::DirectConnection);
}

} // namespace

void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = qtOwn<void (*)(QBasicMutex*)>("_ZN11QBasicMutex12lockInternalEv");
    own(this);
    __tsan_acquire(this);
}

void QBasicMutex::unlockInternal() noexcept
{
    static const auto own = qtOwn<void (*)(QBasicMutex*)>("_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(this);
    own(this);
}

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = qtOwn<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    own(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = qtOwn<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    const bool locked = own(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    static const auto own = qtOwn<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    own(this);
}

void QReadWriteLock::lockForRead()
{
    static const auto own = qtOwn<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock11lockForReadEv");
    own(this);
    __tsan_acquire(this);
}

void QReadWriteLock::lockForWrite()
{
    static const auto own = qtOwn<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock12lockForWriteEv");
    own(this);
    __tsan_acquire(this);
}

bool QReadWriteLock::tryLockForRead()
{
    static const auto own = qtOwn<bool (*)(QReadWriteLock*)>("_ZN14QReadWriteLock14tryLockForReadEv");
    const bool locked = own(this);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

bool QReadWriteLock::tryLockForRead(int timeout)
{
    static const auto own = qtOwn<bool (*)(QReadWriteLock*, int)>("_ZN14QReadWriteLock14tryLockForReadEi");
    const bool locked = own(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

bool QReadWriteLock::tryLockForWrite()
{
    static const auto own = qtOwn<bool (*)(QReadWriteLock*)>("_ZN14QReadWriteLock15tryLockForWriteEv");
    const bool locked = own(this);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

bool QReadWriteLock::tryLockForWrite(int timeout)
{
    static const auto own = qtOwn<bool (*)(QReadWriteLock*, int)>("_ZN14QReadWriteLock15tryLockForWriteEi");
    const bool locked = own(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QReadWriteLock::unlock()
{
    static const auto own = qtOwn<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock6unlockEv");
    __tsan_release(this);
    own(this);
}

bool QWaitCondition::wait(QMutex* mutex, QDeadlineTimer deadline)
{
    static const auto own =
        qtOwn<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_release(mutex);
    const bool woken = own(this, mutex, deadline);
    __tsan_acquire(mutex);
    return woken;
}

bool QWaitCondition::wait(QMutex* mutex, unsigned long time)
{
    static const auto own =
        qtOwn<bool (*)(QWaitCondition*, QMutex*, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    __tsan_release(mutex);
    const bool woken = own(this, mutex, time);
    __tsan_acquire(mutex);
    return woken;
}

bool QWaitCondition::wait(QReadWriteLock* lock, QDeadlineTimer deadline)
{
    static const auto own = qtOwn<bool (*)(QWaitCondition*, QReadWriteLock*, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer");
    __tsan_release(lock);
    const bool woken = own(this, lock, deadline);
    __tsan_acquire(lock);
    return woken;
}

bool QWaitCondition::wait(QReadWriteLock* lock, unsigned long time)
{
    static const auto own =
        qtOwn<bool (*)(QWaitCondition*, QReadWriteLock*, unsigned long)>("_ZN14QWaitCondition4waitEP14QReadWriteLockm");
    __tsan_release(lock);
    const bool woken = own(this, lock, time);
    __tsan_acquire(lock);
    return woken;
}

void QThread::start(Priority priority)
{
    static const auto own = qtOwn<void (*)(QThread*, Priority)>("_ZN7QThread5startENS_8PriorityE");
    releaseWhenFinished(this);
    own(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto own = qtOwn<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = own(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static const auto own = qtOwn<bool (*)(QThread*, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = own(this, time);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::isFinished() const
{
    static const auto own = qtOwn<bool (*)(const QThread*)>("_ZNK7QThread10isFinishedEv");
    const bool ended = own(this);
    if (ended)
        __tsan_acquire(const_cast<QThread*>(this));
    return ended;
}

// A job sees what was done before it was started; whoever waits for the
// pool sees what the jobs did. The job is handed to Qt whole, made here.
class PooledJob : public QRunnable
{
public:
    PooledJob(QThreadPool* pool, std::function<void()> work)
        : pool(pool)
        , work(std::move(work))
    {
        __tsan_release(this);
    }

    void run() override
    {
        __tsan_acquire(this); // before the job reads its own members
        work();
        __tsan_release(pool);
    }

private:
    QThreadPool* pool;
    std::function<void()> work;
};

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    start(new PooledJob(this, std::move(functionToRun)), priority);
}

bool QThreadPool::waitForDone(int msecs)
{
    static const auto own = qtOwn<bool (*)(QThreadPool*, int)>("_ZN11QThreadPool11waitForDoneEi");
    const bool done = own(this, msecs);
    if (done)
        __tsan_acquire(this);
    return done;
}

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret)
{
    static const auto own = qtOwn<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    // Qt makes its event inside: released again once it is posted, so the
    // event itself is seen in order too (the receiver rarely wakes first).
    __tsan_release(object);
    const bool invoked = own(object, new HandedOverCall(slot), type, ret);
    __tsan_release(object);
    return invoked;
}

// Every signal our classes emit: a receiver on another thread, queued, sees
// what the sender did before it.
void QMetaObject::activate(QObject* sender, const QMetaObject* meta, int localSignalIndex, void** argv)
{
    static const auto own =
        qtOwn<void (*)(QObject*, const QMetaObject*, int, void**)>("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    (void)senderHook;
    __tsan_release(sender);
    own(sender, meta, localSignalIndex, argv);
    __tsan_release(sender); // the copies Qt made of the arguments, as above
}
