// A drop-in component that shows a RenderTexture in an Orvik desktop window and turns the window's mouse
// input and overlay commands into C# events. Opens the window when enabled, closes it when disabled.
using System;
using System.Collections.Generic;
using UnityEngine;
using UnityEngine.Rendering;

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
    public sealed partial class OrvikMapWindow : MonoBehaviour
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
        [SerializeField, Tooltip("The camera whose end sends the map to the window: the last camera that draws into the map texture (the last of a camera stack). Empty: the cameras whose target texture is the map texture.")]
        Camera mapCamera = null;
        [SerializeField, Tooltip("The part of the texture to show, in texture coordinates (0 to 1, y up as everywhere in Unity). A negative size mirrors.")]
        Rect textureRect = new Rect(0f, 0f, 1f, 1f);
        [SerializeField, Tooltip("Turn on only if the map shows upside down: a texture whose first row is its top (filled by a compute shader or a native plugin rather than a camera).")]
        bool flipVertically = false;
        [SerializeField, Tooltip("Keeps the map texture's size equal to the window's client size: the component releases and re-creates it when the window is resized.")]
        bool matchClientSize = false;
        [SerializeField, Tooltip("The largest width or height the map texture is given when it follows the client size.")]
        int maxTextureSize = 4096;
        [SerializeField, Tooltip("Turns the cameras that draw only into the map texture off for the frames the window will not show (minimised, or above its frame rate), so that the map is rendered only as often as it is seen.")]
        bool renderMapOnlyWhenShown = true;

        readonly InputEvent[] events = new InputEvent[QueueCapacity];
        readonly OrvikFrameSource frameSource = new OrvikFrameSource();
        OrvikMapCameras mapCameras;
        OrvikRenderRoute route;
        IntPtr renderEventFunc;
        int windowId;
        int askedFrame = int.MinValue;
        bool wantsFrame;
        bool enabledByEngine;
        bool quitting;

        // Texts and lists the window is sent once per change.
        string statusText;
        bool statusDirty;
        readonly List<string> locoNames = new List<string>();
        bool locoNamesDirty;
        readonly List<string> locationNames = new List<string>();
        bool locationNamesDirty;
        readonly OrvikHandedLists handedLocoLists = new OrvikHandedLists();
        readonly OrvikHandedLists handedLocationLists = new OrvikHandedLists();
        RenderTexture refusedResizeOf;
        // Map settings set while no window was open, sent when one opens. The window itself keeps the
        // values of its last run, so only what the game set meanwhile goes over.
        bool? pendingFollow, pendingSync;
        float? pendingRotation, pendingZoom;
        bool cartwellInstalled;

        /// <summary>The open window's id, 0 while none is open.</summary>
        public int WindowId { get { return windowId; } }

        /// <summary>True while the window is open, minimised included; false once the player closed it,
        /// while the component is disabled, and when it is inert.</summary>
        public bool IsOpen { get { return windowId != 0 && OrvikNative.ORVIK_IsWindowOpen(windowId); } }

        /// <summary>The open window's switches, read from the window and set as its menu sets them (saved with its
        /// settings at the close, as the menu's are). Set from the game, Click Through turns on even with no hotkey
        /// registered, so give the player a way back (a key binding of your own). Shown is false while the Show Map
        /// hotkey (or this property) hides the window; a hidden window stays open, reads 0 by 0 and shows no frames.
        /// Without an open window each reads false and a set does nothing.</summary>
        public bool AlwaysOnTop { get { return GetSwitch(WindowSwitch.AlwaysOnTop); } set { SetSwitch(WindowSwitch.AlwaysOnTop, value); } }
        public bool KeepGameFocus { get { return GetSwitch(WindowSwitch.KeepGameFocus); } set { SetSwitch(WindowSwitch.KeepGameFocus, value); } }
        public bool Borderless { get { return GetSwitch(WindowSwitch.Borderless); } set { SetSwitch(WindowSwitch.Borderless, value); } }
        public bool FullScreen { get { return GetSwitch(WindowSwitch.FullScreen); } set { SetSwitch(WindowSwitch.FullScreen, value); } }
        public bool ClickThrough { get { return GetSwitch(WindowSwitch.ClickThrough); } set { SetSwitch(WindowSwitch.ClickThrough, value); } }
        public bool Shown { get { return GetSwitch(WindowSwitch.Shown); } set { SetSwitch(WindowSwitch.Shown, value); } }

        bool GetSwitch(WindowSwitch which) { return windowId != 0 && OrvikNative.ORVIK_GetWindowSwitch(windowId, (int)which); }
        void SetSwitch(WindowSwitch which, bool on) { if (windowId != 0) OrvikNative.ORVIK_SetWindowSwitch(windowId, (int)which, on); }

        /// <summary>The address of the window's remote view, to type into a tablet's browser; null while the
        /// player has not switched it on in the window's settings menu ("Remote view").</summary>
        public string RemoteViewUrl { get { return windowId == 0 ? null : OrvikNative.RemoteViewUrl(windowId); } }

        /// <summary>Client size in pixels as of this frame; 0 by 0 while minimised or closed.</summary>
        public Vector2Int ClientSize { get; private set; }

        public OrvikMapSettings PersistedSettings { get; private set; }

        /// <summary>Caption and size take effect when the window next opens.</summary>
        public string Caption { get { return caption; } set { caption = value; } }
        public int Width { get { return width; } set { width = value; } }
        public int Height { get { return height; } set { height = value; } }

        public RenderTexture MapTexture { get { return mapTexture; } set { mapTexture = value; } }
        /// <summary>The camera whose end sends the map to the window, the last one that draws into it (the last
        /// of a camera stack); null: the cameras whose target texture is the map texture.</summary>
        public Camera MapCamera { get { return mapCamera; } set { mapCamera = value; } }
        public Rect TextureRect { get { return textureRect; } set { textureRect = value; } }
        public bool FlipVertically { get { return flipVertically; } set { flipVertically = value; } }
        public bool MatchClientSize { get { return matchClientSize; } set { matchClientSize = value; } }
        public int MaxTextureSize { get { return maxTextureSize; } set { maxTextureSize = value; } }
        /// <summary>Renders the map only on frames the window will show: the cameras that draw only into the map
        /// texture are turned off for the others. On by default.</summary>
        public bool RenderMapOnlyWhenShown { get { return renderMapOnlyWhenShown; } set { renderMapOnlyWhenShown = value; } }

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

        // Without a window the values wait for the next one: no native code runs.
        public void SetFollowPlayer(bool value)
        {
            if (windowId != 0) OrvikNative.ORVIK_SetFollowPlayer(windowId, value); else pendingFollow = value;
        }
        public void SetSyncRotation(bool value)
        {
            if (windowId != 0) OrvikNative.ORVIK_SetMapSyncPlayer(windowId, value); else pendingSync = value;
        }
        public void SetMapRotation(float degrees)
        {
            if (windowId != 0) OrvikNative.ORVIK_SetMapRotation(windowId, degrees); else pendingRotation = degrees;
        }
        public void SetMapZoom(float zoom)
        {
            if (windowId != 0) OrvikNative.ORVIK_SetMapZoom(windowId, zoom); else pendingZoom = zoom;
        }

        /// <summary>Kept across reopening: shows the menu entries that need the follow mod.</summary>
        public void SetCartwellInstalled(bool value)
        {
            cartwellInstalled = value;
            if (windowId != 0) OrvikNative.ORVIK_SetCartwellInstalled(windowId, value);
        }

        /// <summary>
        /// Hands the map texture's native pointer over again before the next frame. Needed only after the game
        /// released and created the texture again with nothing changed, between two frames (or the engine did,
        /// after losing the graphics device): the component sees every other change at once, by itself.
        /// </summary>
        public void RefreshTexture() { frameSource.RequestPointerSync(); }

        /// <summary>
        /// Opens the window again after the player closed it, where it was (its placement is saved when it
        /// closes, given an Orvik folder beside the executable). True when a window is open afterwards.
        /// </summary>
        public bool Reopen()
        {
            if (windowId != 0) return true;
            if (!enabledByEngine || quitting || !OrvikAvailability.Check()) return false;
            return Open();
        }

        /// <summary>
        /// The map camera's viewport point under a pointer position from the window's events ((0,0) top
        /// left of the client area): y flipped, through <see cref="TextureRect"/> and the camera's rect.
        /// </summary>
        public Vector2 PointerToViewportPoint(Vector2 pointer)
        {
            var uv = new Vector2(textureRect.xMin + pointer.x * textureRect.width, textureRect.yMax - pointer.y * textureRect.height);
            Camera camera = CurrentMapCamera();
            if (camera == null) return uv;
            Rect view = camera.rect;
            return new Vector2((uv.x - view.x) / view.width, (uv.y - view.y) / view.height);
        }

        /// <summary>The map camera's ray through the map point under the pointer.</summary>
        public Ray PointerToRay(Vector2 pointer)
        {
            Camera camera = CurrentMapCamera();
            if (camera == null) throw new InvalidOperationException("Orvik: no map camera; set Map Camera, or render the map texture with a camera.");
            return camera.ViewportPointToRay(PointerToViewportPoint(pointer));
        }

        void OnEnable()
        {
            enabledByEngine = true;
            // The component does nothing in edit mode: no window outlives a play session.
            if (!Application.isPlaying || quitting || !OrvikAvailability.Check()) return;
            Open();
        }

        void OnDisable()
        {
            enabledByEngine = false;
            Close();
        }

        void OnDestroy() { Close(); }

        void OnApplicationQuit()
        {
            quitting = true;
            Close();
        }

        void Update()
        {
            if (windowId == 0) return;
            if (!OrvikNative.ORVIK_IsWindowOpen(windowId))
            {
                ClosedByPlayer();
                return;
            }
            PushChanges();
            int w, h;
            OrvikNative.ORVIK_GetWindowSize(windowId, out w, out h);
            ClientSize = new Vector2Int(w, h);
            if (matchClientSize) FollowClientSize();
            DrainEvents();
            if (windowId == 0) return;
            // The map's cameras sit the frame out only when no open window that shows this texture is due.
            bool skip = renderMapOnlyWhenShown && !OpenWindows.AnyWants(mapTexture);
            bool satOut = false;
            if (renderMapOnlyWhenShown) satOut = mapCameras.SkipFrame(skip); else mapCameras.ResumeAll();
            // Another window on the same texture may have turned its cameras off first.
            route.FrameStarts(satOut || (skip && OpenWindows.AnyPausing(mapTexture)));
        }

        /// <summary>True while this component holds map cameras off.</summary>
        internal bool PausesCameras { get { return mapCameras != null && mapCameras.Pausing; } }

        /// <summary>
        /// Whether this window wants this frame's map: asked of the plugin once a frame, by whichever
        /// component on the same texture needs it first. A window that renders every frame always does.
        /// </summary>
        internal bool WantsFrame()
        {
            int frame = Time.frameCount;
            if (askedFrame != frame)
            {
                askedFrame = frame;
                wantsFrame = !renderMapOnlyWhenShown || OrvikNative.ORVIK_IsFrameDue(windowId);
            }
            return wantsFrame;
        }

        void DrainEvents()
        {
            int count = OrvikNative.ORVIK_PollInputEvents(windowId, events);
            for (int i = 0; i < count; i++) Dispatch(ref events[i]);
        }

        bool Open()
        {
            renderEventFunc = OrvikNative.ORVIK_GetRenderEventFunc();
            windowId = OrvikNative.ORVIK_CreateWindow(caption, width, height);
            if (windowId == 0)
            {
                Debug.LogWarning("Orvik: the map window could not be opened.", this);
                return false;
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
            SendPendingSettings();
            // A new window starts with the plugin's defaults: texts, lists and texture go over again.
            statusDirty = statusText != null;
            locoNamesDirty = true;
            locationNamesDirty = true;
            handedLocoLists.Reset();
            handedLocationLists.Reset();
            frameSource.Forget();
            PushChanges();
            if (mapCameras == null) mapCameras = new OrvikMapCameras(() => mapTexture, () => mapCamera);
            if (route == null) route = new OrvikRenderRoute(this, mapCameras, BuildFrame, DropDeadTexture);
            route.Attach();
            askedFrame = int.MinValue;
            OpenWindows.Add(this);
            OrvikRaise.Raise(windowOpened, this);
            return true;
        }

        void Close()
        {
            OpenWindows.Remove(this);
            if (mapCameras != null) mapCameras.ResumeAll();
            if (route != null) route.Detach();
            frameSource.ReleaseConversion();
            if (windowId != 0) OrvikNative.ORVIK_DestroyWindow(windowId);
            windowId = 0;
            ClientSize = new Vector2Int(0, 0);
        }

        // The player closed the window: what it queued as it closed (the release of a press the game
        // held) is raised first; then the record is freed (its thread has ended), and nothing more goes
        // to it, neither frames nor polls.
        void ClosedByPlayer()
        {
            DrainEvents();
            Close();
            OrvikRaise.Raise(windowClosed, this);
        }

        void SendPendingSettings()
        {
            OrvikNative.ORVIK_SetCartwellInstalled(windowId, cartwellInstalled);
            if (pendingFollow.HasValue) OrvikNative.ORVIK_SetFollowPlayer(windowId, pendingFollow.Value);
            if (pendingSync.HasValue) OrvikNative.ORVIK_SetMapSyncPlayer(windowId, pendingSync.Value);
            if (pendingRotation.HasValue) OrvikNative.ORVIK_SetMapRotation(windowId, pendingRotation.Value);
            if (pendingZoom.HasValue) OrvikNative.ORVIK_SetMapZoom(windowId, pendingZoom.Value);
            pendingFollow = pendingSync = null;
            pendingRotation = pendingZoom = null;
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
                handedLocoLists.Handed(locoNames);
                locoNamesDirty = false;
            }
            if (locationNamesDirty)
            {
                OrvikNative.ORVIK_SetLocationList(windowId, OrvikNameList.Join(locationNames));
                handedLocationLists.Handed(locationNames);
                locationNamesDirty = false;
            }
        }

        // The render route's commands for this frame: the sRGB copy when one is needed, then the event.
        bool BuildFrame(CommandBuffer commands)
        {
            commands.Clear();
            if (windowId == 0 || !OrvikNative.ORVIK_IsWindowOpen(windowId)) return false;
            if (!frameSource.Prepare(windowId, mapTexture, textureRect, flipVertically, this)) return false;
            RenderTexture source = mapTexture;
            if (frameSource.ResolveTarget != null)
            {
                commands.ResolveAntiAliasedSurface(mapTexture, frameSource.ResolveTarget);
                source = frameSource.ResolveTarget;
            }
            if (frameSource.ConversionTarget != null) commands.Blit(source, frameSource.ConversionTarget);
            commands.IssuePluginEvent(renderEventFunc, windowId);
            return true;
        }

        void DropDeadTexture()
        {
            if (windowId != 0) frameSource.DropIfDead(windowId, mapTexture);
        }

        Camera CurrentMapCamera()
        {
            if (mapCamera != null) return mapCamera;
            Camera seen = route != null ? route.SeenMapCamera : null;
            return seen != null && seen.targetTexture == mapTexture ? seen : null;
        }

        // A texture the game released on purpose stays released; a minimised window (0 by 0) keeps its size.
        // A Render Texture asset of the project is left at its size: changed from a script in Play Mode,
        // an asset stays changed after play.
        void FollowClientSize()
        {
            if (mapTexture == null || !mapTexture.IsCreated() || ClientSize.x <= 0 || ClientSize.y <= 0) return;
            Vector2Int size = BoundedSize(ClientSize, maxTextureSize);
            if (mapTexture.width == size.x && mapTexture.height == size.y) return;
            if (IsProjectAsset(mapTexture))
            {
                if (refusedResizeOf != mapTexture)
                    Debug.LogWarning("Orvik: Match Client Size leaves the map texture '" + mapTexture.name + "' at its size: it is an asset of the project, which would stay resized after Play Mode. Create the map texture from a script (new RenderTexture) to let it follow the window.", this);
                refusedResizeOf = mapTexture;
                return;
            }
            mapTexture.Release();
            mapTexture.width = size.x;
            mapTexture.height = size.y;
            mapTexture.Create();
        }

        static bool IsProjectAsset(UnityEngine.Object texture)
        {
#if UNITY_EDITOR
            return UnityEditor.EditorUtility.IsPersistent(texture);
#else
            // A player writes no asset back: what it resizes is its own copy in memory.
            return false;
#endif
        }

        /// <summary>The client size scaled down, aspect kept, until neither side exceeds `largest`.</summary>
        static Vector2Int BoundedSize(Vector2Int client, int largest)
        {
            largest = Math.Max(1, largest);
            int longer = Math.Max(client.x, client.y);
            if (longer <= largest) return client;
            double scale = (double)largest / longer;
            return new Vector2Int(Math.Max(1, (int)Math.Round(client.x * scale)), Math.Max(1, (int)Math.Round(client.y * scale)));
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
