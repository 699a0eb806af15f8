package mototrial.hosttest;

import mototrial.MotoTrial;

// Loads the game's library and drives level 1 through its entry points with the recorded ride:
// the game calls "GameOver" on this host when the level is complete, and "level2" is stored (a
// second game started on the same preference file reports it). Exit code 0 when all held.
//
// Then a ride into the lake and the revive button: the rewarded video the game asks for is
// answered from another thread and re-seats the rider.
//
// Arguments: the library, the content folder, the preference file, the ride, the fall.
public class Main {
    static final String PLAYER = "mototrial/hosttest/HostPlayer";
    static final String ACTIVITY = "Lmototrial/hosttest/HostActivity;";
    static int failures = 0;

    static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) failures++;
    }

    public static void main(String[] args) throws Exception {
        System.load(args[0]);
        String content = args[1], prefs = args[2], ride = args[3], fall = args[4];
        for (String f : new String[] {prefs, prefs + "-journal", prefs + "-wal", prefs + "-shm"}) new java.io.File(f).delete();
        HostActivity activity = new HostActivity();
        HostPlayer.currentActivity = activity;

        check(MotoTrial.start(content, prefs, "level1", ride, true, PLAYER, ACTIVITY), "level 1 starts");
        check(!MotoTrial.start(content, prefs, "level1", "", true, PLAYER, ACTIVITY), "one game at a time");
        int frames = 0;
        while (frames < 60 * 60 && !activity.called("GameOver()")) {
            if (!MotoTrial.frame(1f / 60)) break;
            frames++;
        }
        check(activity.called("GameOver()"), "the host hears GameOver (after " + frames + " frames)");
        for (int i = 0; i < 30; i++) MotoTrial.frame(1f / 60);
        String report = MotoTrial.report();
        check(report.contains("\"level2\": 1"), "level 2 is open in the running game");
        check(report.contains("\"method\": \"GameOver\""), "the run report lists the GameOver call");

        // Going to the background and coming back: a finished level stays as it was.
        MotoTrial.pause();
        MotoTrial.frame(1f / 60);
        MotoTrial.resume();
        check(MotoTrial.frame(1f / 60), "the game runs on after coming back");
        check(MotoTrial.stop() == 0, "the game stops cleanly");
        check(!MotoTrial.frame(1f / 60), "no frames once stopped");

        // The unlock was stored: a new game on the same preferences sees it.
        check(MotoTrial.start(content, prefs, "", "", true, PLAYER, ACTIVITY), "a second game starts");
        MotoTrial.frame(1f / 60);
        check(MotoTrial.report().contains("\"level2\": 1"), "the stored level2 is read back");
        MotoTrial.stop();

        // A ride into the lake, then the revive button: the game asks this host for a rewarded
        // video, which answers from a thread of its own; the answer re-seats the rider.
        check(MotoTrial.start(content, prefs, "level1", fall, true, PLAYER, ACTIVITY), "level 1 starts again");
        for (int i = 0; i < 60 * 8 && !activity.called("PlayVideo()"); i++) MotoTrial.frame(1f / 60);
        check(activity.called("PlayVideo()"), "the revive asks the host for a video");
        activity.joinAnswers();
        MotoTrial.frame(1f / 60);
        String revived = MotoTrial.report();
        check(revived.contains("\"method\": \"RewardSuccess\""), "the video's answer reached the game");
        check(revived.contains("\"rider_seated\": true"), "the rider sits on the bike again");
        check(MotoTrial.stop() == 0, "the game stops cleanly again");

        System.out.println("host calls: " + activity.allCalls());
        System.exit(failures == 0 ? 0 : 1);
    }
}
