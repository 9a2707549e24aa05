#pragma once

#include "platform/data/dataset.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <thread>
#include <vector>

class QTimer;

namespace platform {

// Reads a data set's statement in the background: the statement runs in a
// worker thread on an attachment of its own (made with the settings of the
// data set's connection when start() is called), and the rows reach the
// data set in blocks, on the thread of the data set, as they arrive. The
// first block is small, so the first screenful shows at once; the window
// stays free while the server works.
//
// cancel() stops the statement on the server (the client library's cancel
// of the attachment's running operation), also before its first row; the
// rows already read stay. The attachment and the thread serve the reader's
// next statements and end with the reader: its destructor stops and joins
// the worker (or, should the server not answer within seconds, leaves it to
// end on its own without touching anything of the reader).
class QueryReader : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Complete,     // every row read
        Cancelled,    // stopped by cancel()
        LimitReached, // more rows than the limit: the first ones are kept
        Failed,       // the server refused the statement or a fetch
    };
    Q_ENUM(Outcome)

    explicit QueryReader(DataSet* dataSet, QObject* parent = nullptr);
    ~QueryReader() override;

    // Starts reading the data set's command text with its parameters; the
    // data set is closed now and opens when the result's columns are known.
    // At most `rowLimit` rows are kept. Throws DbError for a missing
    // statement or connection; the server's errors come with finished().
    void start(int rowLimit);
    void cancel();
    bool running() const { return running_; }
    bool cancelling() const { return cancelling_; }
    // Rows read so far (some may still wait to reach the data set).
    int rowsRead() const { return rowsRead_; }

signals:
    void columnsArrived();      // the data set is open, without rows yet
    void rowsArrived(int rows); // rows read so far
    void finished(platform::QueryReader::Outcome outcome, const QString& error);

private:
    struct Shared;
    struct Event;
    class Worker;
    void drain();
    void flushPending();
    void launch();

    QPointer<DataSet> dataSet_;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    unsigned serial_ = 0;
    bool running_ = false;
    bool cancelling_ = false;
    int rowsRead_ = 0;
    // Rows waiting to be added: placing them in a sorted data set takes
    // time, so blocks are gathered while the last placing's cost says the
    // window needs the time.
    RowBlock pending_;
    qint64 lastAppendMsecs_ = 0;
    qint64 lastAppendEnd_ = 0; // on clock_
    QElapsedTimer clock_;
    QTimer* flushTimer_ = nullptr;
};

} // namespace platform
