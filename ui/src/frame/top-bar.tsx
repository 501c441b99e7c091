/**
 * The bar above the content: the menu button (narrow windows only), the logo and title, the
 * language button and, while an operator is signed in, the lock button.
 */
import { useI18n } from '../i18n/locale-store';
import { IconButton } from '../widgets/icon-button';

interface TopBarProps {
  showMenuButton: boolean;
  drawerOpen: boolean;
  onToggleDrawer: () => void;
  showLock: boolean;
  onLock: () => void;
}

export function TopBar({ showMenuButton, drawerOpen, onToggleDrawer, showLock, onLock }: TopBarProps) {
  const { locale, t, toggleLocale } = useI18n();
  return (
    <header className="top-bar">
      {showMenuButton && (
        <IconButton
          icon={drawerOpen ? 'close' : 'menu'}
          label="Toggle navigation"
          aria-expanded={drawerOpen}
          onClick={onToggleDrawer}
        />
      )}
      <img src="/logo.png" alt="Marovi Pharmacy OS" className="top-bar-logo" />
      <span className="top-bar-title">Marovi POS</span>
      <div className="top-bar-actions">
        <IconButton
          icon="language"
          label={t(locale === 'en' ? 'topbar.switch_sw' : 'topbar.switch_en')}
          onClick={toggleLocale}
        />
        {showLock && <IconButton icon="lock" label={t('common.lock')} onClick={onLock} />}
      </div>
    </header>
  );
}
