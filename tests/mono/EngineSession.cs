// What the engine does around the component in the checks: starts a play session (the stand-in's
// defaults, and the package's reset methods as with domain reload off), calls its messages, runs frames.
using System;
using System.Reflection;
using Orvik;
using StandIn;
using UnityEngine;

static class EngineSession
{
    // The engine calls every [RuntimeInitializeOnLoadMethod(SubsystemRegistration)] method when play
    // mode starts, also when statics were kept from the last session.
    public static void Start()
    {
        Engine.Reset();
        foreach (Type type in typeof(OrvikMapWindow).Assembly.GetTypes())
        {
            foreach (MethodInfo method in type.GetMethods(BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic))
            {
                var attribute = (RuntimeInitializeOnLoadMethodAttribute)Attribute.GetCustomAttribute(method, typeof(RuntimeInitializeOnLoadMethodAttribute));
                if (attribute != null && attribute.LoadType == RuntimeInitializeLoadType.SubsystemRegistration) method.Invoke(null, null);
            }
        }
    }

    // The engine calls the component's private messages by name.
    public static Action Message(OrvikMapWindow window, string name)
    {
        MethodInfo method = typeof(OrvikMapWindow).GetMethod(name, BindingFlags.Instance | BindingFlags.NonPublic);
        return (Action)Delegate.CreateDelegate(typeof(Action), window, method);
    }

    public static void Send(OrvikMapWindow window, string name) { Message(window, name)(); }

    public static void Frame(OrvikMapWindow window, Camera camera = null) { Engine.Frame(Message(window, "Update"), camera); }

    // A component on a live object as the engine builds it: serialized values in place, then enabled.
    public static OrvikMapWindow Enabled(RenderTexture texture, Action<OrvikMapWindow> configure = null)
    {
        var window = new OrvikMapWindow { Caption = "Map \u00e9", Width = 320, Height = 200, MapTexture = texture };
        if (configure != null) configure(window);
        Send(window, "OnEnable");
        return window;
    }

    public static void Destroy(OrvikMapWindow window)
    {
        Send(window, "OnDisable");
        Send(window, "OnDestroy");
        UnityEngine.Object.Destroy(window);
    }

    // No engine callback, camera command buffer, coroutine or quit hook may still point at a component
    // once none is enabled.
    public static bool NoHooksLeft()
    {
        return Engine.CameraCallbackSubscribers == 0 && Engine.CameraCommandBuffers == 0 && Engine.PipelineSubscribers == 0 &&
               Engine.RunningCoroutines == 0 && Engine.QuittingSubscribers == 0;
    }
}
