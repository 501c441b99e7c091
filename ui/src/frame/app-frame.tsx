/**
 * The frame around every signed-in screen: sidebar (a drawer under 1024 px), top bar and the
 * scrolling content area where the route's screen is drawn.
 */
import { useCallback, useEffect, useState } from 'react';
import { Outlet, useLocation, useNavigate } from 'react-router-dom';

import { kWideWindowQuery, useMediaQuery } from '../lib/use-media-query';
import { NavDrawer } from './nav-drawer';
import { useSession } from './session';
import { Sidebar } from './sidebar';
import { TopBar } from './top-bar';
import './frame.css';

export function AppFrame() {
  const session = useSession();
  const wide = useMediaQuery(kWideWindowQuery);
  const [drawerOpen, setDrawerOpen] = useState(false);
  const { pathname } = useLocation();
  const navigate = useNavigate();

  const closeDrawer = useCallback(() => setDrawerOpen(false), []);
  useEffect(closeDrawer, [pathname, closeDrawer]);

  const lock = async () => {
    await session.lock().catch((error) => console.error('Lock failed:', error));
    navigate('/login');
  };
  const signOut = async () => {
    closeDrawer();
    await session.signOut().catch((error) => console.error('Sign out failed:', error));
    navigate('/login');
  };

  const sidebar = (
    <Sidebar
      isAdmin={session.isAdmin}
      operator={session.currentOperator}
      onEntryClick={wide ? undefined : closeDrawer}
      onSignOut={signOut}
    />
  );

  return (
    <div className="frame">
      {wide && <aside className="frame-sidebar">{sidebar}</aside>}
      {!wide && drawerOpen && <NavDrawer onClose={closeDrawer}>{sidebar}</NavDrawer>}
      <div className="frame-main">
        <TopBar
          showMenuButton={!wide}
          drawerOpen={drawerOpen}
          onToggleDrawer={() => setDrawerOpen((open) => !open)}
          showLock={session.currentOperator !== null}
          onLock={lock}
        />
        <main className="frame-content">
          <Outlet />
        </main>
      </div>
    </div>
  );
}
