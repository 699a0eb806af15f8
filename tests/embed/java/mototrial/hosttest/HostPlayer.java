package mototrial.hosttest;

// Holds the running activity where the game looks for it.
public class HostPlayer {
    public static HostActivity currentActivity;
}
