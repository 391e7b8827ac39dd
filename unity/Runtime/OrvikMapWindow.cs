// A drop-in component that shows a RenderTexture in an Orvik desktop window and turns the window's mouse
// input and overlay commands into C# events. Opens the window when enabled, closes it when disabled.
using System;
using System.Collections;
using System.Collections.Generic;
using UnityEngine;

namespace Orvik
{
    /// <summary>The map settings the window kept from the last run, read when it opens.</summary>
    public struct OrvikMapSettings
    {
        public bool FollowPlayer;
        public bool SyncRotation;
        public float MapRotation;
        public float MapZoom;
    }

    [AddComponentMenu("Orvik/Map Window")]
    [DisallowMultipleComponent]
    public sealed class OrvikMapWindow : MonoBehaviour
    {
        // One poll drains the whole queue: the plugin keeps at most this many records per window.
        const int QueueCapacity = 256;

        [SerializeField, Tooltip("The window's title bar text.")]
        string caption = "Map";
        [SerializeField, Tooltip("Requested client size in pixels; a saved placement wins.")]
        int width = 900;
        [SerializeField]
        int height = 700;
        [SerializeField, Tooltip("The texture the map camera renders into.")]
        RenderTexture mapTexture = null;
        [SerializeField, Tooltip("The part of the texture to show, in texture coordinates (0 to 1). A negative size mirrors.")]
        Rect textureRect = new Rect(0f, 0f, 1f, 1f);

        readonly InputEvent[] events = new InputEvent[QueueCapacity];
        readonly WaitForEndOfFrame endOfFrame = new WaitForEndOfFrame();
        IntPtr renderEventFunc;
        Coroutine frameLoop;
        int windowId;

        // What the window was last given, so that only changes cross over.
        RenderTexture pushedTexture;
        bool pushedTextureAlive;
        Rect pushedRect;
        bool textureDirty;
        string statusText;
        bool statusDirty;
        readonly List<string> locoNames = new List<string>();
        bool locoNamesDirty;
        readonly List<string> locationNames = new List<string>();
        bool locationNamesDirty;
        bool cartwellInstalled;

        /// <summary>Pointer moved over the map; position normalised to the client area, (0,0) top left.</summary>
        public event Action<Vector2> MouseMoved;
        /// <summary>Button 0 is the left button, 1 the right one.</summary>
        public event Action<int, Vector2> MouseButtonDown;
        public event Action<int, Vector2> MouseButtonUp;
        /// <summary>Wheel notches, positive away from the user; the position is (0,0) while the window has no size.</summary>
        public event Action<Vector2, float> MouseWheel;

        public event Action CenterOnPlayerRequested;
        public event Action ToggleFollowModeRequested;
        public event Action FollowCameraRequested;
        public event Action FollowSelectedLocoRequested;
        /// <summary>Index into the names last given to <see cref="SetLocoNames"/>.</summary>
        public event Action<int> FollowLocoRequested;
        /// <summary>Index into the names last given to <see cref="SetLocationNames"/>.</summary>
        public event Action<int> JumpToLocationRequested;
        /// <summary>The compass was dragged to this bearing in degrees; the window has turned rotation sync off.</summary>
        public event Action<float> SetRotationRequested;
        public event Action ResetRotationRequested;
        public event Action ToggleSyncRotationRequested;
        public event Action ToggleFollowPlayerRequested;

        /// <summary>Raised after the window opened and <see cref="PersistedSettings"/> was read.</summary>
        public event Action WindowOpened;

        /// <summary>The open window's id, 0 while none is open.</summary>
        public int WindowId { get { return windowId; } }

        /// <summary>Client size in pixels as of this frame; 0 by 0 when closed by the user or minimised.</summary>
        public Vector2Int ClientSize { get; private set; }

        public OrvikMapSettings PersistedSettings { get; private set; }

        /// <summary>Caption and size take effect when the window next opens.</summary>
        public string Caption { get { return caption; } set { caption = value; } }
        public int Width { get { return width; } set { width = value; } }
        public int Height { get { return height; } set { height = value; } }

        public RenderTexture MapTexture { get { return mapTexture; } set { mapTexture = value; textureDirty = true; } }
        public Rect TextureRect { get { return textureRect; } set { textureRect = value; } }

        /// <summary>The toolbar's status line, sent over once per change.</summary>
        public string StatusText
        {
            get { return statusText; }
            set
            {
                if (value == statusText) return;
                statusText = value;
                statusDirty = true;
            }
        }

        /// <summary>Copies the names; the overlay's follow menu lists them and reports picks by index.</summary>
        public void SetLocoNames(IList<string> names) { CopyIfChanged(names, locoNames, ref locoNamesDirty); }

        /// <summary>Copies the names; the overlay's jump-to menu lists them and reports picks by index.</summary>
        public void SetLocationNames(IList<string> names) { CopyIfChanged(names, locationNames, ref locationNamesDirty); }

        public void SetFollowPlayer(bool value) { OrvikNative.ORVIK_SetFollowPlayer(windowId, value); }
        public void SetSyncRotation(bool value) { OrvikNative.ORVIK_SetMapSyncPlayer(windowId, value); }
        public void SetMapRotation(float degrees) { OrvikNative.ORVIK_SetMapRotation(windowId, degrees); }
        public void SetMapZoom(float zoom) { OrvikNative.ORVIK_SetMapZoom(windowId, zoom); }

        /// <summary>Kept across reopening: shows the menu entries that need the follow mod.</summary>
        public void SetCartwellInstalled(bool value)
        {
            cartwellInstalled = value;
            OrvikNative.ORVIK_SetCartwellInstalled(windowId, value);
        }

        /// <summary>Call after recreating the texture under the same object (Release and Create):
        /// its native pointer changes and the window must be told.</summary>
        public void RefreshTexture() { textureDirty = true; }

        void OnEnable()
        {
            try
            {
                if (renderEventFunc == IntPtr.Zero) renderEventFunc = OrvikNative.ORVIK_GetRenderEventFunc();
                windowId = OrvikNative.ORVIK_CreateWindow(caption, width, height);
            }
            catch (DllNotFoundException)
            {
                Debug.LogWarning("Orvik: the native plugin is missing; it runs on 64-bit Windows only.");
                return;
            }
            if (windowId == 0)
            {
                Debug.LogWarning("Orvik: the map window could not be opened.");
                return;
            }
            int follow, sync;
            float rotation, zoom;
            OrvikNative.ORVIK_GetPersistedState(windowId, out follow, out sync, out rotation, out zoom);
            PersistedSettings = new OrvikMapSettings
            {
                FollowPlayer = follow != 0,
                SyncRotation = sync != 0,
                MapRotation = rotation,
                MapZoom = zoom,
            };
            OrvikNative.ORVIK_SetCartwellInstalled(windowId, cartwellInstalled);
            // A new window starts with the plugin's defaults: everything goes over again.
            statusDirty = statusText != null;
            locoNamesDirty = true;
            locationNamesDirty = true;
            textureDirty = true;
            frameLoop = StartCoroutine(IssueFrames());
            WindowOpened?.Invoke();
        }

        void OnDisable()
        {
            if (frameLoop != null) StopCoroutine(frameLoop);
            frameLoop = null;
            if (windowId != 0) OrvikNative.ORVIK_DestroyWindow(windowId);
            windowId = 0;
            pushedTexture = null;
            pushedTextureAlive = false;
            ClientSize = new Vector2Int(0, 0);
        }

        void Update()
        {
            if (windowId == 0) return;
            PushChanges();
            int w, h;
            OrvikNative.ORVIK_GetWindowSize(windowId, out w, out h);
            ClientSize = new Vector2Int(w, h);
            int count = OrvikNative.ORVIK_PollInputEvents(windowId, events, events.Length);
            for (int i = 0; i < count; i++) Dispatch(ref events[i]);
        }

        // At the end of the frame the map camera has rendered into the texture.
        IEnumerator IssueFrames()
        {
            while (true)
            {
                yield return endOfFrame;
                if (windowId != 0) GL.IssuePluginEvent(renderEventFunc, windowId);
            }
        }

        void PushChanges()
        {
            if (statusDirty)
            {
                OrvikNative.ORVIK_SetStatusText(windowId, statusText ?? string.Empty);
                statusDirty = false;
            }
            if (locoNamesDirty)
            {
                OrvikNative.ORVIK_SetLocoList(windowId, OrvikNameList.Join(locoNames));
                locoNamesDirty = false;
            }
            if (locationNamesDirty)
            {
                OrvikNative.ORVIK_SetLocationList(windowId, OrvikNameList.Join(locationNames));
                locationNamesDirty = false;
            }
            PushTextureIfChanged();
        }

        void PushTextureIfChanged()
        {
            // The engine's null test also catches a texture that was destroyed: its pointer must not stay set.
            bool alive = mapTexture != null;
            if (alive && !mapTexture.IsCreated())
            {
                mapTexture.Create();
                textureDirty = true;
            }
            if (!textureDirty && alive == pushedTextureAlive && ReferenceEquals(mapTexture, pushedTexture) &&
                textureRect == pushedRect)
                return;
            // Asking for the native pointer can wait for the render thread: do it only on a change.
            IntPtr native = alive ? mapTexture.GetNativeTexturePtr() : IntPtr.Zero;
            OrvikNative.ORVIK_SetFrameTexture(windowId, native, textureRect.xMin, textureRect.yMin,
                                              textureRect.xMax, textureRect.yMax);
            pushedTexture = mapTexture;
            pushedTextureAlive = alive;
            pushedRect = textureRect;
            textureDirty = false;
        }

        void Dispatch(ref InputEvent e)
        {
            var position = new Vector2(e.x, e.y);
            switch (e.Kind)
            {
                case InputEventKind.MouseMove: MouseMoved?.Invoke(position); break;
                case InputEventKind.LeftDown: MouseButtonDown?.Invoke(0, position); break;
                case InputEventKind.LeftUp: MouseButtonUp?.Invoke(0, position); break;
                case InputEventKind.RightDown: MouseButtonDown?.Invoke(1, position); break;
                case InputEventKind.RightUp: MouseButtonUp?.Invoke(1, position); break;
                case InputEventKind.Wheel: MouseWheel?.Invoke(position, e.delta); break;
                case InputEventKind.Command: DispatchCommand(e.Command, e.y); break;
            }
        }

        void DispatchCommand(OverlayCommand command, float argument)
        {
            switch (command)
            {
                case OverlayCommand.CenterOnPlayer: CenterOnPlayerRequested?.Invoke(); break;
                case OverlayCommand.ToggleFollowMode: ToggleFollowModeRequested?.Invoke(); break;
                case OverlayCommand.FollowCamera: FollowCameraRequested?.Invoke(); break;
                case OverlayCommand.FollowSelectedLoco: FollowSelectedLocoRequested?.Invoke(); break;
                case OverlayCommand.FollowLoco: FollowLocoRequested?.Invoke((int)argument); break;
                case OverlayCommand.JumpToLocation: JumpToLocationRequested?.Invoke((int)argument); break;
                case OverlayCommand.SetRotation: SetRotationRequested?.Invoke(argument); break;
                case OverlayCommand.ResetRotation: ResetRotationRequested?.Invoke(); break;
                case OverlayCommand.ToggleSyncRotation: ToggleSyncRotationRequested?.Invoke(); break;
                case OverlayCommand.ToggleFollowPlayer: ToggleFollowPlayerRequested?.Invoke(); break;
            }
        }

        static void CopyIfChanged(IList<string> names, List<string> kept, ref bool dirty)
        {
            int count = names == null ? 0 : names.Count;
            bool same = count == kept.Count;
            for (int i = 0; same && i < count; i++) same = names[i] == kept[i];
            if (same) return;
            kept.Clear();
            for (int i = 0; i < count; i++) kept.Add(names[i]);
            dirty = true;
        }
    }
}
