package mototrial.test;

// The host's way back into the game; the native side binds the method.
public class HostCallbacks {
    public static native void nativeSendMessage(String objectName, String method, String value);
}
