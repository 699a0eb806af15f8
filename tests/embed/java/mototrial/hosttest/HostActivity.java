package mototrial.hosttest;

import java.util.ArrayList;
import java.util.List;

import mototrial.MotoTrial;

// A host activity of our own: every host call is a Java method call here; it writes the calls
// down and answers a rewarded video the way a phone's host does, later and from a thread of its
// own.
public class HostActivity {
    private final List<String> calls = new ArrayList<>();
    private final List<Thread> answering = new ArrayList<>();

    private synchronized void note(String call) {
        calls.add(call);
    }

    public synchronized boolean called(String call) {
        return calls.contains(call);
    }

    public synchronized String allCalls() {
        return String.join(" ", calls);
    }

    public void GameOver() { note("GameOver()"); }
    public void ShowAD() { note("ShowAD()"); }
    public void ShowPauseAD() { note("ShowPauseAD()"); }

    // The rewarded revive: the video was watched.
    public void PlayVideo() {
        note("PlayVideo()");
        answerLater("GameManager", "RewardSuccess", "");
    }

    // A rewarded video of the publisher's placements: the reward goes back to whom it names.
    public void ShowVideo(String objectName, String method, String value) {
        note("ShowVideo(" + objectName + "," + method + "," + value + ")");
        answerLater(objectName, method, value);
    }

    private void answerLater(String objectName, String method, String value) {
        Thread t = new Thread(() -> MotoTrial.sendMessage(objectName, method, value));
        synchronized (answering) {
            answering.add(t);
        }
        t.start();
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
