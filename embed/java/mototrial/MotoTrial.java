package mototrial;

// The game inside a host activity: the native entry points of libmototrial.
//
// The host loads the library (System.loadLibrary("mototrial")), then drives one game at a time
// from one thread of its own (the game thread): start, frame after frame, pause and resume as it
// leaves and regains the player's sight, stop. Its answers to the game's host calls may come from
// any thread through sendMessage; they reach the game at the start of its next frame.
public final class MotoTrial {
    private MotoTrial() {}

    // Starts a game on the calling thread, which becomes the game thread. contentFolder holds the
    // scene list, scenes, prefabs and resources; prefsPath is the preference file (made when
    // missing); scene is the scene to start in ("" for the start scene); inputScript an input
    // script that drives the game ("" for none). headless runs frames with no window and no
    // sound; otherwise the game draws onto the surface the platform gives it (a window on a
    // desktop). Host calls are made on playerClass's static field "currentActivity" of type
    // activityType (JNI names; "" for "com/unity3d/player/UnityPlayer" and
    // "Landroid/app/Activity;"). False when a game runs already or this one cannot start.
    public static native boolean start(String contentFolder, String prefsPath, String scene, String inputScript,
                                       boolean headless, String playerClass, String activityType);

    // Runs one frame of the given length in seconds; false once the game has ended (it quit, its
    // input script failed, or no game runs).
    public static native boolean frame(float seconds);

    // The host's answer: runs method on the scene object named object with value. Any thread.
    public static native void sendMessage(String object, String method, String value);

    // The activity goes to the background (onPause) and comes back (onResume): a running level
    // pauses and every sound holds; it stays paused when the game comes back.
    public static native void pause();
    public static native void resume();

    // The run report of the game so far, as JSON ("" when no game runs).
    public static native String report();

    // Ends the game, writes its outputs and returns its exit code (0: all well).
    public static native int stop();
}
