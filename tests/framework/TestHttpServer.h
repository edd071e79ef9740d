// A one-connection-at-a-time HTTP server on 127.0.0.1 for the notification tests. It answers every
// request with the configured reply, or holds the connection open without answering.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

class TestHttpServer : private juce::Thread
{
public:
    struct Reply
    {
        int status = 200;
        juce::String body;
        bool neverAnswer = false;     // accept the request and hold the connection silently
        int declaredLength = -1;      // Content-Length to announce; -1 means the body's length
        bool holdOpen = false;        // after sending, keep the connection open without more data
    };

    TestHttpServer() : juce::Thread ("TestHttpServer")
    {
        // Port 0 lets the system pick a free port, which address() reads back with getBoundPort;
        // if the listener cannot be created, isListening reports false.
        listening = listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~TestHttpServer() override
    {
        signalThreadShouldExit();
        // Waits up to 4000 ms for run to return before the listener is closed, so the loop does
        // not poll a socket that is being closed under it.
        stopThread (4000);
        listener.close();
    }

    bool isListening() const noexcept { return listening; }

    juce::String address() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/news/"; }

    void setReply (const Reply& newReply)
    {
        const juce::ScopedLock sl (lock);
        reply = newReply;
    }

    int getRequestCount() const noexcept { return requests.load(); }

    juce::String getLastRequestLine() const
    {
        const juce::ScopedLock sl (lock);
        return lastRequestLine;
    }

    bool waitForRequest (int timeoutMs) { return requestSeen.wait (timeoutMs); }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            // Polls in 20 ms slices so that threadShouldExit is checked often; only a result of 1
            // (a connection is pending) goes on to accept.
            if (listener.waitUntilReady (true, 20) != 1)
                continue;

            // Connections are served one after another on this thread, so a second client waits
            // while serve is busy, including while a connection is held open.
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client != nullptr)
                serve (*client);
        }
    }

    void serve (juce::StreamingSocket& client)
    {
        juce::MemoryOutputStream request;

        // Reads one byte at a time until the blank line that ends the headers; any request body is
        // left unread.
        while (! threadShouldExit() && ! request.toString().contains ("\r\n\r\n"))
        {
            if (client.waitUntilReady (true, 20) != 1)
                continue;

            char c = 0;

            // A failed read or a read of zero bytes (the client left) drops the connection without
            // counting it as a request.
            if (client.read (&c, 1, false) != 1)
                return;

            request.writeByte (c);
        }

        Reply current;
        {
            // Copying the reply under the lock lets setReply run on the test thread while a
            // request is being answered.
            const juce::ScopedLock sl (lock);
            current = reply;
            lastRequestLine = request.toString().upToFirstOccurrenceOf ("\r\n", false, false);
        }

        // The count and the event are updated only after lastRequestLine is stored, so a test
        // woken by waitForRequest reads this request's line.
        ++requests;
        requestSeen.signal();

        if (current.neverAnswer)
        {
            holdUntilClosed (client);
            return;
        }

        const auto body = current.body.toStdString();
        // With body "abc" and declaredLength 10, the header announces 10 but only 3 bytes follow;
        // with -1 it announces 3.
        const auto length = current.declaredLength >= 0 ? current.declaredLength : (int) body.size();
        const auto head = "HTTP/1.1 " + juce::String (current.status) + " Test\r\nContent-Type: text/xml\r\n"
                          + "Content-Length: " + juce::String (length) + "\r\nConnection: close\r\n\r\n";
        const auto headText = head.toStdString();
        client.write (headText.data(), (int) headText.size());
        client.write (body.data(), (int) body.size());

        if (current.holdOpen)
            holdUntilClosed (client);

        client.close();
    }

    // Keeps the connection silent until the client goes away.
    void holdUntilClosed (juce::StreamingSocket& client)
    {
        char c = 0;

        // A wait that reports readable or an error, followed by a read of zero or fewer bytes,
        // means the client is gone; any bytes it does send are read and dropped.
        while (! threadShouldExit())
            if (client.waitUntilReady (true, 20) != 0 && client.read (&c, 1, false) <= 0)
                return;
    }

    juce::StreamingSocket listener;
    bool listening = false;
    juce::CriticalSection lock;
    Reply reply;
    juce::String lastRequestLine;
    std::atomic<int> requests { 0 };
    // A JUCE WaitableEvent resets itself by default, so each wait uses up one signal.
    juce::WaitableEvent requestSeen;
};
