package mototrial.test;

// Stands in for the player class whose static field holds the running activity.
public class TestPlayer {
    public static TestActivity currentActivity;
}
