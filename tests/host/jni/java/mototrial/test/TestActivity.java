package mototrial.test;

import java.util.ArrayList;
import java.util.List;

// A host activity that writes down every call and answers a few the way the real host does.
public class TestActivity {
    private final List<String> calls = new ArrayList<>();
    private final List<Thread> answering = new ArrayList<>();

    private synchronized void note(String call) {
        calls.add(call);
    }

    // The calls since the last take, one per line.
    public synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    public void ShowAD() {
        note("ShowAD()");
    }

    // Unlocking a level: answered at once, from the calling thread.
    public void PlayVideo(String levelKey) {
        note("PlayVideo(" + levelKey + ")");
        HostCallbacks.nativeSendMessage("LevelSelection", "PlayVideoSuccess", levelKey);
    }

    public void Pair(String first, String second) {
        note("Pair(" + first + "," + second + ")");
    }

    // A rewarded video: answered later, from a thread of the host's own.
    public void ShowVideo(String objectName, String method, String value) {
        note("ShowVideo(" + objectName + "," + method + "," + value + ")");
        Thread t = new Thread(() -> HostCallbacks.nativeSendMessage(objectName, method, value));
        synchronized (answering) {
            answering.add(t);
        }
        t.start();
    }

    public void Broken() {
        throw new IllegalStateException("host broke");
    }

    public void joinAnswers() throws InterruptedException {
        List<Thread> threads;
        synchronized (answering) {
            threads = new ArrayList<>(answering);
            answering.clear();
        }
        for (Thread t : threads) t.join();
    }
}
