#include "platform/data/queryreader.h"
#include "platform/ui/guard.h"

#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/fbclient.h"
#include "platform/secret.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace platform {

namespace {

// The first block is small and goes at once: the first screenful shows
// while the rest is read. Later blocks go every twentieth of a second, so
// that few rows wait between the two threads.
constexpr int kFirstRows = 100;
constexpr qint64 kFirstMsecs = 30;
constexpr int kBlockRows = 50000;
constexpr qint64 kBlockMsecs = 50;
// How long a closing window waits for the worker before leaving it.
constexpr auto kJoinWait = std::chrono::seconds(5);

struct Job {
    unsigned serial = 0;
    QString sql;
    QVariantList params;
    Connection::Settings settings;
    QList<FieldDef> declared;
    int limit = 0;
};

bool saysCancelled(const QString& text) {
    return text.contains(QLatin1String("operation was cancelled"));
}

} // namespace

struct QueryReader::Event {
    enum class Kind { Columns, Rows, End } kind;
    unsigned serial = 0;
    QList<FieldDef> fields;
    RowBlock block;
    Outcome outcome = Outcome::Complete;
    QString error;
};

// What the reader and its worker share, under the mutex but for `stop`.
struct QueryReader::Shared {
    std::mutex mutex;
    std::condition_variable wake;  // a job or the end for the worker
    std::condition_variable ended; // the worker has finished
    std::optional<Job> job;
    bool quit = false;
    bool threadEnded = false;
    // The attachment while a statement runs on it: what cancel() stops.
    quintptr busyAttachment = 0;
    std::atomic<bool> stop{false};
    std::deque<Event> events;
    bool notifyPending = false;
    QueryReader* receiver = nullptr; // null once the reader is going
};

// The worker thread: its own attachment, one job after another.
class QueryReader::Worker {
public:
    explicit Worker(std::shared_ptr<Shared> shared)
        : shared_(std::move(shared)) {
        static std::atomic<int> count{0};
        name_ = QStringLiteral("lectura-%1").arg(++count);
    }

    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(shared_->mutex);
                shared_->wake.wait(lock, [this] { return shared_->quit || shared_->job; });
                if (shared_->quit)
                    break;
                job = std::move(*shared_->job);
                shared_->job.reset();
            }
            read(job);
            wipe(job.settings.password);
        }
        detach();
        std::lock_guard lock(shared_->mutex);
        shared_->threadEnded = true;
        shared_->ended.notify_all();
    }

private:
    bool stopped() const { return shared_->stop.load(); }

    void post(Event event) {
        std::lock_guard lock(shared_->mutex);
        shared_->events.push_back(std::move(event));
        QueryReader* receiver = shared_->receiver;
        if (shared_->notifyPending || !receiver)
            return;
        shared_->notifyPending = true;
        // Posted while the reader is known to exist; its destructor takes
        // the mutex before it goes, and Qt drops events of deleted objects.
        QMetaObject::invokeMethod(
            receiver, [receiver] { receiver->drain(); }, Qt::QueuedConnection);
    }

    void setBusy(bool busy) {
        std::lock_guard lock(shared_->mutex);
        shared_->busyAttachment = busy ? fbclient::attachmentOf(database()) : 0;
    }

    QSqlDatabase database() const { return QSqlDatabase::database(name_, false); }

    void attach(const Connection::Settings& settings, bool again) {
        if (!QSqlDatabase::contains(name_))
            QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name_);
        QSqlDatabase db = database();
        // Where and as whom: the password is not kept beyond the job.
        Connection::Settings where = settings;
        where.password.clear();
        if (db.isOpen() && where == settings_ && !again)
            return;
        db.close();
        Connection::configure(db, settings);
        settings_ = where;
        if (!Connection::openAndForget(db))
            throw DbError(DbError::Kind::Connection, errorText(db.lastError()));
    }

    void detach() {
        if (!QSqlDatabase::contains(name_))
            return;
        database().close();
        QSqlDatabase::removeDatabase(name_);
    }

    void read(const Job& job) {
        Event end{Event::Kind::End, job.serial};
        try {
            end.outcome = readRows(job);
        } catch (const DbError& error) {
            end.outcome = stopped() ? Outcome::Cancelled : Outcome::Failed;
            // A lost attachment is told as everywhere else.
            end.error = Connection::saysLost(error.text()) ? lostConnectionText() : error.text();
        } catch (const std::exception& error) {
            end.outcome = Outcome::Failed;
            end.error = QString::fromLocal8Bit(error.what());
        }
        setBusy(false);
        if (stopped())
            settle();
        post(std::move(end));
    }

    // After a cancel the server may still hold it for the attachment's next
    // call: a trivial statement takes it, and the next statement runs at
    // once. An attachment that does not answer is dropped (the next
    // statement attaches again).
    void settle() {
        for (int attempt = 0; attempt < 2; ++attempt) {
            QSqlQuery query(database());
            if (query.exec(QStringLiteral("select 1 from rdb$database")) && query.next())
                return;
        }
        database().close();
    }

    // Prepares and executes; once more on a fresh attachment when the old
    // one is gone, and once more when the server still held a cancel meant
    // for the statement before.
    void execute(QSqlQuery& query, const Job& job) {
        for (int attempt = 0;; ++attempt) {
            if (execWith(query, job.sql, job.params))
                return;
            const QString text = errorText(query.lastError());
            if (stopped() || attempt > 0)
                throw DbError(DbError::Kind::Statement, text);
            if (Connection::saysLost(text)) {
                query = QSqlQuery();
                setBusy(false);
                attach(job.settings, true);
                setBusy(true);
                query = readingQuery(database());
            } else if (!saysCancelled(text)) {
                throw DbError(DbError::Kind::Statement, text);
            }
        }
    }

    Outcome readRows(const Job& job) {
        attach(job.settings, false);
        if (stopped())
            return Outcome::Cancelled;
        setBusy(true);
        QSqlQuery query = readingQuery(database());
        execute(query, job);
        if (!query.isSelect())
            throw DbError(DbError::Kind::Statement,
                          QStringLiteral("Statement did not return a result set"));
        ResultReader reader(query, job.declared);
        post({Event::Kind::Columns, job.serial, reader.fields()});
        Outcome outcome = Outcome::Complete;
        int total = 0;
        for (bool first = true; !reader.atEnd() && !stopped(); first = false) {
            if (total >= job.limit) {
                // One more row tells whether the result goes beyond the limit.
                RowBlock extra;
                reader.readInto(extra, 1);
                if (extra.rows() > 0)
                    outcome = Outcome::LimitReached;
                break;
            }
            Event rows{Event::Kind::Rows, job.serial};
            reader.readInto(rows.block,
                            std::min(job.limit - total, first ? kFirstRows : kBlockRows),
                            first ? kFirstMsecs : kBlockMsecs, &shared_->stop);
            total += rows.block.rows();
            if (rows.block.rows() > 0)
                post(std::move(rows));
        }
        const bool all = reader.atEnd();
        query.finish();
        return all ? Outcome::Complete : stopped() ? Outcome::Cancelled : outcome;
    }

    std::shared_ptr<Shared> shared_;
    QString name_;
    Connection::Settings settings_;
};

QueryReader::QueryReader(DataSet* dataSet, QObject* parent)
    : QObject(parent)
    , dataSet_(dataSet)
    , shared_(std::make_shared<Shared>()) {
    shared_->receiver = this;
    fbclient::load();
    clock_.start();
    flushTimer_ = new QTimer(this);
    flushTimer_->setSingleShot(true);
    connectGuarded(flushTimer_, &QTimer::timeout, this, [this] { flushPending(); });
}

QueryReader::~QueryReader() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->receiver = nullptr;
        shared_->quit = true;
        shared_->stop = true;
        fbclient::cancelOperation(shared_->busyAttachment);
    }
    shared_->wake.notify_all();
    if (!thread_.joinable())
        return;
    bool done = false;
    {
        std::unique_lock lock(shared_->mutex);
        done = shared_->ended.wait_for(lock, kJoinWait, [this] { return shared_->threadEnded; });
    }
    // A server that does not answer keeps the worker in its call: it ends
    // on its own later, holding only the shared state.
    if (done)
        thread_.join();
    else
        thread_.detach();
}

void QueryReader::launch() {
    if (thread_.joinable())
        return;
    thread_ = std::thread([shared = shared_] { Worker(shared).run(); });
}

void QueryReader::start(int rowLimit) {
    if (!dataSet_)
        return;
    if (running_)
        throw DbError(DbError::Kind::Client,
                      dataSet_->name() + QStringLiteral(": Dataset is busy"));
    Connection* connection = dataSet_->connection();
    if (!connection)
        throw DbError(DbError::Kind::Statement,
                      QStringLiteral("No connection for ") + dataSet_->name());
    if (dataSet_->commandText().trimmed().isEmpty())
        throw DbError(DbError::Kind::Statement, QStringLiteral("No SQL statement available"));
    dataSet_->close();
    ++serial_;
    running_ = true;
    cancelling_ = false;
    rowsRead_ = 0;
    pending_ = RowBlock();
    flushTimer_->stop();
    Job job{serial_,
            dataSet_->commandText(),
            dataSet_->commandParams(),
            connection->settings(),
            dataSet_->declaredFields(),
            std::max(1, rowLimit)};
    {
        std::lock_guard lock(shared_->mutex);
        shared_->job = std::move(job);
        shared_->stop = false;
    }
    shared_->wake.notify_one();
    launch();
}

void QueryReader::cancel() {
    if (!running_ || cancelling_)
        return;
    cancelling_ = true;
    std::lock_guard lock(shared_->mutex);
    shared_->stop = true;
    fbclient::cancelOperation(shared_->busyAttachment);
}

void QueryReader::drain() {
    std::deque<Event> events;
    {
        std::lock_guard lock(shared_->mutex);
        events.swap(shared_->events);
        shared_->notifyPending = false;
    }
    bool arrived = false;
    for (Event& event : events) {
        if (event.serial != serial_ || !running_)
            continue; // of a reading given up
        switch (event.kind) {
        case Event::Kind::Columns:
            if (dataSet_)
                dataSet_->beginAppending(event.fields);
            emit columnsArrived();
            break;
        case Event::Kind::Rows:
            rowsRead_ += event.block.rows();
            arrived = true;
            pending_.append(std::move(event.block));
            break;
        case Event::Kind::End:
            flushPending();
            if (arrived)
                emit rowsArrived(rowsRead_);
            running_ = false;
            cancelling_ = false;
            if (dataSet_)
                dataSet_->finishAppending(event.outcome == Outcome::Complete);
            emit finished(event.outcome, event.error);
            return;
        }
    }
    if (pending_.rows() == 0)
        return;
    // Rows wait while the window needs the time: at most a fifth of it goes
    // to placing them (slow only in a sorted view).
    const qint64 wait = 4 * lastAppendMsecs_ - (clock_.elapsed() - lastAppendEnd_);
    if (wait <= 0)
        flushPending();
    else if (!flushTimer_->isActive())
        flushTimer_->start(int(wait));
    if (arrived)
        emit rowsArrived(rowsRead_);
}

void QueryReader::flushPending() {
    if (pending_.rows() == 0)
        return;
    RowBlock block = std::move(pending_);
    const qint64 start = clock_.elapsed();
    if (dataSet_)
        dataSet_->appendRows(std::move(block));
    lastAppendEnd_ = clock_.elapsed();
    lastAppendMsecs_ = lastAppendEnd_ - start;
}

} // namespace platform
